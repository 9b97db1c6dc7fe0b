/*
 * Shows the level's coins, arrows and time on the HUD when other code calls the update methods;
 * nothing here polls. A widget left unset is skipped.
 */
#include "level/gui_manager.h"

#include <string>

#include "platform/render/camera.h"
#include "progress/game_data.h"

namespace vellaby {

void GUIManager::Describe(Fields& f) {
  f("canvas", canvas);
  f("timer", timer);
  f("coinsCountingText", coinsCountingText);
  f("arrowCountingText", arrowCountingText);
}

void GUIManager::Start() {
  Singleton::Start();
  if (canvas) canvas->worldCamera = Camera::main();
}

void GUIManager::UpdateCoins() {
  // Reads the stored balance at the call, so GameManager calls this again after a win adds coins.
  if (coinsCountingText) coinsCountingText->SetText(std::to_string(GameData::Ins()->prefData.token));
}

void GUIManager::UpdateArrow(int val) {
  if (arrowCountingText) arrowCountingText->SetText(std::to_string(val));
}

void GUIManager::UpdateTimer(float cur, float total) {
  if (timer) timer->UpdateValue(cur, total, false);
}

}  // namespace vellaby
