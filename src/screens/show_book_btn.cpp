/*
 * Makes the button on its own object open the book dialog: a click fetches the dialog, hands it
 * this component's `type` and shows it stacked.
 */
#include "screens/show_book_btn.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"
#include "platform/ui/button.h"
#include "platform/ui/grid_layout_group.h"
#include "screens/book_dialog.h"
#include "screens/dialog_db.h"

namespace vellaby {

void ShowBookBtn::Awake() {
  btn_ = gameObject()->GetComponent<Button>();
  if (!btn_) return;
  // Earlier listeners are dropped, so a click runs ShowDialog alone.
  btn_->onClick.RemoveAllListeners();
  btn_->onClick.AddListener([this] { ShowDialog(); });
}

void ShowBookBtn::ShowDialog() {
  if (!DialogDB::HasInstance()) return;
  DialogDB* db = DialogDB::Ins();
  Dialog* dialog = nullptr;
  try {
    dialog = db->GetDialog(DialogType::Book);
  } catch (const std::exception& e) {
    // A failed lookup is logged and the click does nothing more.
    Log::Error("{}", e.what());
    return;
  }
  auto* book = dynamic_cast<BookDialog*>(dialog);
  if (!book) return;
  // Set before Show, so the book has its type when it appears.
  book->type = type;
  db->Show(book, ShowType::STACK);
}

}  // namespace vellaby
