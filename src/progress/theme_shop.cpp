/*
 * Keeps save entries for the theme catalogue, unlocks themes against the player's total stars, and
 * maps the current theme and level to a build scene. The current theme is read from the save
 * record at each call, while the level index lives in m_curLevel. SetCurLevel checks the index
 * against the theme current at that moment, so the theme has to be set first.
 */
#include "progress/theme_shop.h"

#include <algorithm>

#include "platform/core/log.h"
#include "progress/game_constants.h"
#include "progress/game_data.h"

namespace vellaby {

void ThemeShop::Start() {
  Singleton::Start();
  GameData::MakeEntriesWhenReady(*this, [this] { MakeEntries(); });
}

const ThemeShopItem* ThemeShop::CurrentTheme() const {
  int t = GameData::Ins()->prefData.curThemId;
  return t >= 0 && t < static_cast<int>(items.size()) ? &items[static_cast<size_t>(t)] : nullptr;
}

void ThemeShop::SetCurLevel(int value) {
  const ThemeShopItem* theme = CurrentTheme();
  m_curLevel = theme && value >= 0 && value < theme->maxLevel ? value : 0;
}

int ThemeShop::LevelScene(int theme, int level, int maxLevel) {
  // With 10 levels per theme, level 3 of theme 2 is GAME_PLAY_SCENE + 23.
  return GameConstants::GAME_PLAY_SCENE + theme * maxLevel + level;
}

Json ThemeShop::DumpMember() {
  // Ins() would create a shop, so the dump asks first.
  if (!HasInstance()) return nullptr;
  return {{"curLevel", Ins()->CurLevel()}, {"curThemId", GameData::Ins()->prefData.curThemId}};
}

int ThemeShop::CurLevelScene() const {
  const ThemeShopItem* theme = CurrentTheme();
  return LevelScene(GameData::Ins()->prefData.curThemId, m_curLevel, theme ? theme->maxLevel : 0);
}

void ThemeShop::MakeEntries() {
  GameData* data = GameData::Ins();
  for (size_t t = 0; t < items.size(); ++t) {
    int theme = static_cast<int>(t);
    GameData::UpdateItemPref(data->prefData.themeData, ThemeId(theme), theme == 0);
    for (int l = 0; l < items[t].maxLevel; ++l) data->UpdateLevelPref(LevelId(l, theme), l == 0, 0);
  }
}

bool ThemeShop::CheckThemeUnlock(int theme) {
  GameData* data = GameData::Ins();
  auto& themes = data->prefData.themeData;
  // A saved unlock wins before the catalogue range and the price are looked at.
  if (const BaseItemPref* entry = GameData::GetItemPref(themes, ThemeId(theme));
      entry && entry->unlocked == 1)
    return true;
  if (theme < 0 || theme >= static_cast<int>(items.size())) return false;
  // All levels of all themes: the run starts at position 0, so the per-theme count is moot.
  int stars = data->TotalStarts(0, static_cast<int>(data->prefData.levelData.size()), 10);
  if (stars < items[static_cast<size_t>(theme)].price) return false;
  GameData::UpdateItemPref(themes, ThemeId(theme), true);
  data->SaveData();
  return true;
}

}  // namespace vellaby
