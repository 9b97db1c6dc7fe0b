/*
 * Reports on the running level and starts one by build index, keeping no state of its own: what it
 * needs is read from the game's singletons at the time of the call. A missing GameManager is
 * tolerated throughout: the dump is null, the outcome is false, and a level choice is at most
 * stored in the shop instead of played.
 */
#include "level/level_state.h"

#include "level/arrow.h"
#include "level/cam_controller.h"
#include "level/effects_state.h"
#include "level/game_manager.h"
#include "level/level_dialogs.h"
#include "level/level_props.h"
#include "level/poolers_manager.h"
#include "level/shot_trail.h"
#include "platform/core/log.h"
#include "progress/game_constants.h"
#include "progress/game_data.h"
#include "progress/theme_shop.h"

namespace vellaby {

Json LevelState::DumpMember() {
  if (!GameManager::HasInstance()) return nullptr;
  GameManager* gm = GameManager::Ins();
  const auto& names = EnumNames<GameManager::GameState>::names;
  const auto s = static_cast<size_t>(gm->state);
  Json j;
  // A state beyond the name table is written as its number, so the dump never indexes past the
  // names.
  j["state"] = s < names.size() ? std::string(names[s]) : std::to_string(s);
  j["stars"] = gm->stars_;
  j["levelId"] = ThemeShop::HasInstance()
                     ? Json(ThemeShop::LevelId(ThemeShop::Ins()->CurLevel(), gm->LevelTheme()))
                     : Json(nullptr);
  j["curTime"] = gm->curTime_;
  j["curArrow"] = gm->curArrow_;
  j["curVics"] = gm->curVics_;
  j["remainMonsters"] = gm->RemainMonsters;
  j["lostLifes"] = gm->lostLives_;
  j["camera"] = CamController::DumpState();
  j["pools"] = PoolersManager::DumpState();
  j["effects"] = EffectsState::DumpMember();
  j["props"] = Engine::Current().Service<LevelProps>().Dump();
  j["trail"] = ShotTrail::DumpMember();
  j["arrows"] = Arrow::DumpState();
  return j;
}

bool LevelState::OutcomeShowing() {
  if (!GameManager::HasInstance()) return false;
  auto state = GameManager::Ins()->state;
  if (state != GameManager::GameState::Success && state != GameManager::GameState::Fail)
    return false;
  // Both conditions must hold: a won or lost state with neither dialog up still answers false.
  return LevelDialogs::IsShowing(LevelDialog::Win) || LevelDialogs::IsShowing(LevelDialog::Gameover);
}

void LevelState::PlayLevelScene(int buildIndex) {
  if (buildIndex < GameConstants::GAME_PLAY_SCENE || !ThemeShop::HasInstance()) return;
  ThemeShop* shop = ThemeShop::Ins();
  // Rules out an empty shop and a zero divisor for the split below.
  if (shop->items.empty() || shop->items[0].maxLevel <= 0) return;
  const int n = shop->items[0].maxLevel;
  // Indices run theme by theme, each theme taking as many as the first theme's maxLevel. If that
  // is 20, an index 25 past GAME_PLAY_SCENE is theme 1, level 5, both counted from zero.
  const int theme = (buildIndex - GameConstants::GAME_PLAY_SCENE) / n;
  const int level = (buildIndex - GameConstants::GAME_PLAY_SCENE) % n;
  if (theme >= static_cast<int>(shop->items.size())) {
    Log::Warning("scene {} is past the levels of the last theme", buildIndex);
    return;
  }
  const int current = GameData::Ins()->prefData.curThemId;
  if (!GameManager::HasInstance()) {
    // SetCurLevel takes no theme, so the choice is stored only when the index falls in the current
    // one.
    if (theme == current) shop->SetCurLevel(level);
    return;
  }
  if (theme != current)
    Log::Info("scene {} is level {} of theme {} (theme {} is current): it plays and records as {}",
              buildIndex, level, theme, current, ThemeShop::LevelId(level, theme));
  GameManager::Ins()->PlayLevelOfTheme(theme, level);
}

}  // namespace vellaby
