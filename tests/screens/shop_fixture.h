#pragma once
// The theme shop and the level list on their real templates: the player's record, a catalogue
// of themes made to order, the dialog manager, and a build of empty scenes (the boot scenes,
// then ten levels for each of three themes) so that picks load something.

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "progress/theme_shop.h"
#include "screens/dialog_db.h"
#include "screens/level_item_ui.h"
#include "screens/level_list_dialog.h"
#include "screens/theme_item_ui.h"
#include "screens/theme_shop_dialog.h"
#include "support/headless.h"

namespace vellaby::test {

class ShopTest : public HeadlessTest {
 protected:
  static constexpr int kLevels = 10;

  ShopTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    data = Spawn("GameData")->AddComponent<GameData>();
    data->LoadData({});
    shop = Spawn("ThemeShop")->AddComponent<ThemeShop>();
    db = Spawn("DialogDB")->AddComponent<DialogDB>();
    db->baseDialogs.resize(22);
    db->baseDialogs[12] = {"prefabs/dialogs/theme_shop.json"};
    db->baseDialogs[13] = {"prefabs/dialogs/level_list.json"};
    std::string scene = WriteTemp("empty.json", R"({"name": "Empty", "objects": []})");
    std::string list;
    for (int i = 0; i < 3 + 3 * kLevels; ++i) list += (i ? ", \"" : "\"") + scene + "\"";
    engine.scenes().LoadBuildList(WriteTemp("build.json", R"({"scenes": [)" + list + "]}"));
    SetThemes({0, 30, 60});
    Frame();
  }

  /// A fresh record's entries for themes of these prices, ten levels each.
  void SetThemes(const std::vector<int>& prices) {
    shop->items.clear();
    const char* art[] = {"valley", "canyon", "peaks"};
    for (size_t t = 0; t < prices.size(); ++t) {
      ThemeShopItem item;
      item.name = "Theme " + std::to_string(t);
      item.themHud = std::string("sprites/ui/theme_card_") + art[t % 3] + ".svg";
      item.flag = std::string("sprites/ui/flag_") + art[t % 3] + ".svg";
      item.price = prices[t];
      item.maxLevel = kLevels;
      shop->items.push_back(item);
    }
    data->prefData.themeData.clear();
    data->prefData.levelData.clear();
    shop->MakeEntries();
  }
  void SetLevel(int level, int theme, bool unlocked, int stars) {
    LevelPref* e = data->GetLevelPref(ThemeShop::LevelId(level, theme));
    ASSERT_NE(e, nullptr);
    e->unlocked = unlocked ? 1 : 0;
    e->stars = stars;
  }
  template <class D>
  D* Current() const { return dynamic_cast<D*>(db->current.Get()); }
  ThemeShopDialog* OpenShop() {
    db->Show(DialogType::ThemeShop, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
    return Current<ThemeShopDialog>();
  }
  /// Opens the level list of `theme` straight from the manager, and lets it animate in.
  LevelListDialog* OpenList(int theme) {
    data->prefData.curThemId = theme;
    db->Show(DialogType::LevelList, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
    Settle();
    return Current<LevelListDialog>();
  }
  static std::vector<LevelItemUI*> Buttons(LevelListDialog* list) {
    std::vector<LevelItemUI*> out;
    for (GameObject* c : list->gridRoot->gameObject()->children())
      if (!c->IsDestroying())
        if (auto* b = c->GetComponent<LevelItemUI>()) out.push_back(b);
    return out;
  }
  static ThemeItemUI* Card(ThemeShopDialog* d, size_t i) {
    return d->Items()[i]->GetComponent<ThemeItemUI>();
  }
  static bool Shown(const Component* c) { return c && c->gameObject()->activeSelf(); }
  int ActiveScene() {
    const Scene* s = engine.scenes().GetActiveScene();
    return s ? s->buildIndex : -1;
  }
  /// Long enough for any in- or out-animation and the fades.
  void Settle() { RunFor(0.8); }

  GameData* data = nullptr;
  ThemeShop* shop = nullptr;
  DialogDB* db = nullptr;
};

}  // namespace vellaby::test
