#pragma once
// A headless engine on the real content (its salts and theme catalogue) with a store in memory.

#include "progress/game_data.h"
#include "progress/preferences.h"
#include "progress/theme_shop.h"
#include "support/headless.h"

namespace vellaby::test {

class ProgressTest : public HeadlessTest {
 protected:
  ProgressTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {}

  GameData* MakeGameData() { return Spawn("GameData")->AddComponent<GameData>(); }
  /// A GameData whose record counts as loaded (as after the start-up), on an empty store.
  GameData* LoadedGameData() {
    GameData* d = MakeGameData();
    d->LoadData({});
    return d;
  }
  ThemeShop* MakeThemeShop(int themes = 3, int levels = 10) {
    auto* shop = Spawn("ThemeShop")->AddComponent<ThemeShop>();
    for (int t = 0; t < themes; ++t) {
      ThemeShopItem item;
      item.name = "Theme " + std::to_string(t);
      item.maxLevel = levels;
      item.price = t * 20;
      shop->items.push_back(item);
    }
    return shop;
  }
};

}  // namespace vellaby::test
