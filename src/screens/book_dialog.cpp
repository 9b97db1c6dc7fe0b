#include "screens/book_dialog.h"

#include "audio/audio_controller.h"
#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"
#include "platform/ui/grid_layout_group.h"
#include "progress/prefs.h"
#include "screens/dialog_db.h"
#include "screens/localize.h"
#include "screens/manual_book.h"
#include "screens/manual_book_item.h"

namespace vellaby {

namespace {

void SetLevelState(GameManager::GameState s) {
  if (GameManager::HasInstance()) GameManager::Ins()->state = s;
}

}  // namespace

void BookDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("bookType", type);  // "type" names the component in a file
  parts.DescribeParts(f);
}

void BookDialog::Show() {
  SetLevelState(GameManager::GameState::Pause);
  Dialog::Show();
  const ManualBookItem* item = ManualBook::Ins()->GetItem(type);
  if (!item) {
    // Content lists every topic a level or button opens; a missing one shows an empty book.
    Log::Error("the manual has no pages for the topic {}", EnumNames<BookType>::names[static_cast<size_t>(type)]);
    book_ = ManualBookItem{type, {}};
  } else {
    book_ = *item;
  }
  contents_ = book_.contents;
  parts.Listen(contents_);
  UpdateUI();
}

void BookDialog::Close() {
  if (!isShowing) return;  // still opening: the close is ignored, and so are its effects
  SetLevelState(GameManager::GameState::Playing);
  Dialog::Close();
}

Json BookDialog::DumpState() const {
  Json out = parts.Dump();
  out["type"] = std::string(EnumNames<BookType>::names[static_cast<size_t>(type)]);
  return out;
}

}  // namespace vellaby
