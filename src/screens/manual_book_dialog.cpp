#include "screens/manual_book_dialog.h"

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"
#include "platform/ui/grid_layout_group.h"
#include "screens/dialog_db.h"

namespace vellaby {

namespace {

void SetLevelState(GameManager::GameState s) {
  if (GameManager::HasInstance()) GameManager::Ins()->state = s;
}

}  // namespace

void ManualBookDialog::Show() {
  m_closing = false;
  Dialog::Show();
  SetLevelState(GameManager::GameState::Pause);
  if (!DialogDB::HasInstance()) return;
  // A book stacked over the manual sets the level playing as it closes, after it has already
  // brought the manual back; so the manual pauses the level once more a moment later. On real
  // time (the pause dialog under the manual holds the game's time still) and on the long-lived
  // manager, so the step outlives a manual hidden under a book; it pauses only while this manual
  // is still the open one, so a manual closed within the delay leaves the level playing.
  Timer::Schedule(
      DialogDB::Ins(), 0.1f,
      [self = Ref<ManualBookDialog>(this)] {
        if (!self || self->m_closing || !self->gameObject()->activeInHierarchy()) return;
        SetLevelState(GameManager::GameState::Pause);
      },
      {}, /*unscaleTime=*/true);
}

void ManualBookDialog::Close() {
  if (!isShowing) return;
  m_closing = true;
  SetLevelState(GameManager::GameState::Playing);
  Dialog::Close();
}

}  // namespace vellaby
