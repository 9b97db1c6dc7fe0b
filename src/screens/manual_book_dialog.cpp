#include "screens/manual_book_dialog.h"

#include "level/game_manager.h"

namespace vellaby {

namespace {

void SetLevelState(GameManager::GameState s) {
  if (GameManager::HasInstance()) GameManager::Ins()->state = s;
}

}  // namespace

// The manual holds the level in Pause from the moment it shows, also when a topic book stacked
// over it closes and brings it back (the book sets Playing before it does so).
void ManualBookDialog::Show() {
  Dialog::Show();
  SetLevelState(GameManager::GameState::Pause);
}

void ManualBookDialog::Close() {
  if (!isShowing) return;
  SetLevelState(GameManager::GameState::Playing);
  Dialog::Close();
}

}  // namespace vellaby
