#pragma once
// The first-run tutorial and the book, as plain dialogs for now: the level stands paused while
// one is open and plays again when it closes; closing the first-run tutorial marks it passed.

#include "level/game_setting.h"
#include "screens/dialog.h"

namespace vellaby {

class FirstTutorialDialog : public Dialog {
  VELLABY_COMPONENT(FirstTutorialDialog)

 public:
  void Show() override;
  void Close() override;
};

class BookDialog : public Dialog {
  VELLABY_COMPONENT(BookDialog)

 public:
  BookType bookType = BookType::ArrowShot;

  void Describe(Fields& f) override {
    Dialog::Describe(f);
    f("bookType", bookType);
  }
  void Show() override;
  void Close() override;
};

}  // namespace vellaby
