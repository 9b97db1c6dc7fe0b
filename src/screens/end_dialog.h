#pragma once
// EndDialog: what the win and game-over dialogs have in common. Both show the level number and
// the coins the stars earn, start with every star hidden, and do their own first-show part (the
// stars' animation, the sound, the interstitial) only once: a show that brings the dialog back
// from under a stacked one only animates it in again.
//
// The back key does not close them: a finished level keeps its result on screen until the
// player leaves it through one of its buttons (next, replay, the lists, home).

#include <vector>

#include "platform/ui/text.h"
#include "screens/dialog.h"

namespace vellaby {

class EndDialog : public Dialog {
  VELLABY_COMPONENT(EndDialog)

 public:
  EndDialog() { enableEscape = false; }

  Ref<Text> levelText;
  Ref<Text> coinsText;
  std::vector<Ref<GameObject>> stars;
  bool wasShow_ = false;

  void Describe(Fields& f) override;
  void Show() final;

 protected:
  /// The dialog's own part of its first show, after the labels are filled and the stars hidden;
  /// `got` is the level's star count.
  virtual void OnFirstShow(int got) = 0;
};

}  // namespace vellaby
