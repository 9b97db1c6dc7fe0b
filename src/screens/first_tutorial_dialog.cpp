/*
 * Holds the level in Pause while the tutorial pages are open and sets it to Playing on close. Show
 * wires and builds the pages through `parts`, and Close also records the tutorial as passed.
 */
#include "screens/first_tutorial_dialog.h"

#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"
#include "platform/ui/grid_layout_group.h"
#include "progress/prefs.h"
#include "screens/dialog.h"

namespace vellaby {

namespace {

void SetLevelState(GameManager::GameState s) {
  // A scene without a GameManager is left alone, so the dialog also works there.
  if (GameManager::HasInstance()) GameManager::Ins()->state = s;
}

}  // namespace

void FirstTutorialDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("gridRoot", parts.gridRoot);
  f("itemUI", parts.itemUI);
  f("titleText", parts.titleText);
  f("snapScroll", parts.snapScroll);
  f("contents", contents);
}

void FirstTutorialDialog::Show() {
  SetLevelState(GameManager::GameState::Pause);
  Dialog::Show();
  parts.Listen(contents);
  UpdateUI();
}

void FirstTutorialDialog::Close() {
  // Without this guard, closing a dialog that is not open would resume the level and mark the
  // tutorial as passed.
  if (!isShowing) return;
  SetLevelState(GameManager::GameState::Playing);
  Prefs::SetIsTutorialPassed(true);
  Dialog::Close();
}

Json FirstTutorialDialog::DumpState() const {
  Json out = parts.Dump();
  out["type"] = "FirstTutorial";
  return out;
}

}  // namespace vellaby
