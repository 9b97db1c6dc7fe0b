/*
 * Ties the theme catalogue to the save record and tracks the level being played. Start hands
 * MakeEntries to GameData to run once the data is ready; it corrects the current theme and fills
 * in theme and level entries. The current theme lives in the record and is clamped when read,
 * whereas curLevel_ is held by the shop and checked when set. CheckThemeUnlock compares the
 * player's total stars with the price and saves on a new unlock.
 */
#include "progress/theme_shop.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/log.h"
#include "progress/game_constants.h"
#include "progress/game_data.h"

namespace vellaby {

void ThemeShop::Start() {
  Singleton::Start();
  GameData::MakeEntriesWhenReady(*this, [this] { MakeEntries(); });
}

int ThemeShop::CurThemId() const {
  int& id = GameData::Ins()->prefData.curThemId;
  if (items.empty()) return id;
  const int nearest = std::clamp(id, 0, static_cast<int>(items.size()) - 1);
  if (nearest != id) {
    Log::Warning("the save record's current theme {} is not a theme of the catalogue (0 to {}); "
                 "theme {} is current",
                 id, items.size() - 1, nearest);
    id = nearest;
  }
  return id;
}

const ThemeShopItem* ThemeShop::CurrentTheme() const {
  int t = CurThemId();
  return t >= 0 && t < static_cast<int>(items.size()) ? &items[static_cast<size_t>(t)] : nullptr;
}

void ThemeShop::SetCurLevel(int value) {
  const ThemeShopItem* theme = CurrentTheme();
  // Checked against the theme current at this moment, so the theme must be chosen first. With
  // maxLevel 10, 9 is kept and 10 becomes 0.
  curLevel_ = theme && value >= 0 && value < theme->maxLevel ? value : 0;
}

int ThemeShop::LevelScene(int theme, int level, int maxLevel) {
  // With 10 levels per theme, level 3 of theme 2 is GAME_PLAY_SCENE + 23.
  return GameConstants::GAME_PLAY_SCENE + theme * maxLevel + level;
}

Json ThemeShop::DumpMember() {
  if (!HasInstance()) return nullptr;
  return {{"curLevel", Ins()->CurLevel()}, {"curThemId", Ins()->CurThemId()}};
}

int ThemeShop::CurLevelScene() const {
  const ThemeShopItem* theme = CurrentTheme();
  return LevelScene(CurThemId(), curLevel_, theme ? theme->maxLevel : 0);
}

void ThemeShop::MakeEntries() {
  GameData* data = GameData::Ins();
  // Called for its effect on the record; the index it returns is not needed.
  CurThemId();
  auto& themes = data->prefData.themeData;
  auto& levels = data->prefData.levelData;
  // The same steps as UpdateItemPref and UpdateLevelPref, with each id found through a table
  // rather than a search of the list: a catalogue of many levels stays linear.
  std::unordered_map<std::string, size_t> themeAt, levelAt;
  themeAt.reserve(themes.size() + items.size());
  for (size_t i = 0; i < themes.size(); ++i) themeAt.emplace(themes[i].id, i);
  levelAt.reserve(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) levelAt.emplace(levels[i].id, i);

  for (size_t t = 0; t < items.size(); ++t) {
    const int theme = static_cast<int>(t);
    std::string id = ThemeId(theme);
    if (auto it = themeAt.find(id); it == themeAt.end()) {
      themeAt.emplace(id, themes.size());
      themes.emplace_back(std::move(id), theme == 0);
    } else if (BaseItemPref& e = themes[it->second]; e.unlocked == 0) {
      e.unlocked = theme == 0 ? 1 : 0;
    }
    for (int l = 0; l < items[t].maxLevel; ++l) {
      std::string lid = LevelId(l, theme);
      if (auto it = levelAt.find(lid); it == levelAt.end()) {
        levelAt.emplace(lid, levels.size());
        levels.emplace_back(std::move(lid), l == 0, 0);
      } else {
        LevelPref& e = levels[it->second];
        // Only a 0 is rewritten, so a level already unlocked stays so, and the first level of each
        // theme opens.
        if (e.unlocked == 0) e.unlocked = l == 0 ? 1 : 0;
        e.stars = std::max(e.stars, 0);
      }
    }
  }
}

bool ThemeShop::CheckThemeUnlock(int theme) {
  GameData* data = GameData::Ins();
  auto& themes = data->prefData.themeData;
  // An unlocked entry answers before the range check, so it counts even for a theme the catalogue
  // does not list.
  if (const BaseItemPref* entry = GameData::GetItemPref(themes, ThemeId(theme));
      entry && entry->unlocked == 1)
    return true;
  if (theme < 0 || theme >= static_cast<int>(items.size())) return false;
  // All levels of all themes: the run starts at position 0, so the per-theme count is moot.
  int stars = data->TotalStarts(0, static_cast<int>(data->prefData.levelData.size()), 10);
  // A price of 30 refuses 29 stars and accepts 30; the stars are not spent.
  if (stars < items[static_cast<size_t>(theme)].price) return false;
  GameData::UpdateItemPref(themes, ThemeId(theme), true);
  data->SaveData();
  return true;
}

}  // namespace vellaby
