#include "screens/tutorial_dialogs.h"

#include "level/level_controller.h"
#include "progress/prefs.h"

namespace vellaby {
namespace {

void SetLevelState(GameManager::GameState s) {
  if (GameManager::HasInstance()) GameManager::Ins()->state = s;
}

}  // namespace

void FirstTutorialDialog::Show() {
  Dialog::Show();
  SetLevelState(GameManager::GameState::Pause);
}

void FirstTutorialDialog::Close() {
  if (!isShowing) return;  // still opening: the close is ignored, and so are its effects
  // Playing first: the close may bring back a dialog from below, which pauses the level again.
  SetLevelState(GameManager::GameState::Playing);
  Prefs::SetIsTutorialPassed(true);
  Dialog::Close();
}

void BookDialog::Show() {
  Dialog::Show();
  SetLevelState(GameManager::GameState::Pause);
}

void BookDialog::Close() {
  if (!isShowing) return;
  SetLevelState(GameManager::GameState::Playing);
  Dialog::Close();
}

}  // namespace vellaby
