/*
 * Walks the shop's catalogue by index, marks each theme and each level below its maxLevel in the
 * player data, and saves after both loops are done.
 */
#include "progress/game_debug.h"

#include "progress/game_data.h"
#include "progress/theme_shop.h"

namespace vellaby {

void GameDebug::UnlockAll() {
  GameData* data = GameData::Ins();
  const auto& items = ThemeShop::Ins()->items;
  for (size_t i = 0; i < items.size(); ++i) {
    int theme = static_cast<int>(i);
    GameData::UpdateItemPref(data->prefData.themeData, ThemeShop::ThemeId(theme), true);
    for (int a = 0; a < items[i].maxLevel; ++a)
      data->UpdateLevelPref(ThemeShop::LevelId(a, theme), true, 0);
  }
  data->SaveData();
}

}  // namespace vellaby
