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
#include "screens/book_pages.h"
#include "screens/dialog.h"
#include "screens/manual_book_item.h"
#include "screens/snap_scroll_rect.h"
#include "screens/tutorial_content.h"

namespace vellaby {

class BookDialog : public Dialog {
  VELLABY_COMPONENT(BookDialog)
 public:
  BookType type = BookType::ArrowShot;
  BookPages parts;
  ManualBookItem book_;
  std::vector<TutorialContent> contents_;

  void Describe(Fields& f) override;
  void Show() override;
  void Close() override;
  void OnDisable() override { parts.Unlisten(); }
  void UpdateUI() { parts.Build(contents_); }
  Json DumpState() const;
};

}  // namespace vellaby
