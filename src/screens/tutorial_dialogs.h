#pragma once
// The picture books: the first-run tutorial, a topic book per BookType and the manual that
// holds a book button per topic. A book's pages are copies of one page template under the paged
// scroller's content; each page change shows that page's caption and plays the page-flip sound.
// The level stands paused while a book is open and plays again when it closes.
//
// Captions are localisation keys: a caption the current table knows shows its text, any other
// shows as written.
//
// Two orders differ from the obvious one on purpose: a close first sets Playing and then closes,
// because the close may bring back a dialog from below that pauses the level again; and a close
// that comes while the dialog is still opening is ignored together with its effects, so the
// level never plays under a book that stays open.

#include <string>
#include <vector>

#include "level/game_setting.h"
#include "platform/core/json.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progress/singleton.h"
#include "screens/dialog.h"
#include "screens/snap_scroll_rect.h"

namespace vellaby {

struct TutorialContent {
  Sprite pic;
  std::string content;
  void Describe(Fields& f) {
    f("pic", pic);
    f("content", content);
  }
};

struct ManualBookItem {
  BookType type = BookType::ArrowShot;
  std::vector<TutorialContent> contents;
  void Describe(Fields& f) {
    f("type", type);
    f("contents", contents);
  }
};

/// The pages of every topic; long-lived.
class ManualBook : public Singleton<ManualBook> {
  VELLABY_COMPONENT(ManualBook)
 public:
  std::vector<ManualBookItem> items;
  void Describe(Fields& f) override { f("items", items); }
  /// The first item of `type`, or null.
  const ManualBookItem* GetItem(BookType type) const;
};

/// What the two page-turning dialogs share: building the pages and following the page changes.
class BookPages {
 public:
  Ref<RectTransform> gridRoot;
  Ref<Image> itemUI;
  Ref<Text> titleText;
  Ref<SnapScrollRect> snapScroll;

  void DescribeParts(Fields& f);
  void Listen(const std::vector<TutorialContent>& pages);
  void Build(const std::vector<TutorialContent>& pages);
  void Unlisten();
  void OnPageChanged(int idx);
  /// {"page", "pages", "caption"} of what shows now.
  Json Dump() const;

 private:
  const std::vector<TutorialContent>* pages_ = nullptr;
};

class BookDialog : public Dialog {
  VELLABY_COMPONENT(BookDialog)
 public:
  BookType type = BookType::ArrowShot;
  BookPages parts;
  ManualBookItem m_book;
  std::vector<TutorialContent> m_contents;

  void Describe(Fields& f) override;
  void Show() override;
  void Close() override;
  void OnDisable() override { parts.Unlisten(); }
  void UpdateUI() { parts.Build(m_contents); }
  Json DumpState() const;
};

class FirstTutorialDialog : public Dialog {
  VELLABY_COMPONENT(FirstTutorialDialog)
 public:
  BookPages parts;
  std::vector<TutorialContent> contents;

  void Describe(Fields& f) override;
  void Show() override;
  void Close() override;
  void OnDisable() override { parts.Unlisten(); }
  void UpdateUI() { parts.Build(contents); }
  Json DumpState() const;
};

class ManualBookDialog : public Dialog {
  VELLABY_COMPONENT(ManualBookDialog)
 public:
  void Show() override;
  void Close() override;

 private:
  bool m_closing = false;
};

/// A button that opens the topic book of `type` over the current dialog.
class ShowBookBtn : public Component {
  VELLABY_COMPONENT(ShowBookBtn)
 public:
  BookType type = BookType::ArrowShot;
  Ref<Button> m_btn;

  // "type" names the component in a file
  void Describe(Fields& f) override { f("bookType", type); }
  void Awake() override;
  void ShowDialog();
};

}  // namespace vellaby
