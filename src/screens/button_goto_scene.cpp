#include "screens/button_goto_scene.h"

#include "platform/core/engine.h"
#include "progress/game_constants.h"
#include "progress/game_data.h"
#include "progress/theme_shop.h"
#include "screens/c_utils.h"
#include "screens/dialog_manager.h"

namespace vellaby {

void ButtonGotoScene::OnButtonClick() { CUtils::LoadScene(sceneIndex, useScreenFader); }

void ButtonGotoScene::Update() {
  if (useKeyCode && Input::GetKeyDown(keyCode) && !DialogDB::Ins()->IsShowing()) OnButtonClick();
}

void PlayCurrentLevelButton::OnButtonClick() {
  // The furthest unlocked level of the theme in play whose scene is in the build.
  ThemeShop* shop = ThemeShop::Ins();
  GameData* data = GameData::Ins();
  const int theme = data->prefData.curThemId;
  const ThemeShopItem* item = shop->CurrentTheme();
  const int maxLevel = item ? item->maxLevel : 0;
  const int built = Engine::Current().scenes().sceneCountInBuildSettings();
  int level = 0;
  for (int l = 0; l < maxLevel; ++l) {
    const LevelPref* pref = data->GetLevelPref(ThemeShop::LevelId(l, theme));
    if (pref && pref->unlocked && ThemeShop::LevelScene(theme, l, maxLevel) < built) level = l;
  }
  int scene = ThemeShop::LevelScene(theme, level, maxLevel);
  if (scene < GameConstants::GAME_PLAY_SCENE || scene >= built) scene = GameConstants::GAME_PLAY_SCENE;
  shop->SetCurLevel(level);
  CUtils::LoadScene(scene, false);
}

void PlayCurrentLevelButton::Update() {
  if (Input::GetKeyDown(KeyCode::Return) && !DialogDB::Ins()->IsShowing()) OnButtonClick();
}

}  // namespace vellaby
