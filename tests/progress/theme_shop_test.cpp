/*
 * Checks how the theme catalogue and the saved record work together. MakeEntries walks the shop's
 * items and adds the theme and level entries that the record lacks, so these tests create and load
 * a GameData first and then either call the pass by hand or let frames run it. Later steps change
 * that same record through GameData or the shop, and comparing the stored text with WriteSaveText
 * shows whether a save happened. The catalogue tests go through scene JSON instead, where bad
 * content must end in a ContentError that names the culprit.
 */
#include "progress/game_constants.h"
#include "progress/game_debug.h"
#include "progress/prefs.h"
#include "progress/skin_shop.h"
#include "progress_fixture.h"

namespace vellaby::test {
namespace {

using ThemeShopTest = ProgressTest;

std::vector<std::string> Ids(const std::vector<LevelPref>& levels) {
  std::vector<std::string> out;
  for (const auto& l : levels) out.push_back(l.id);
  return out;
}

TEST_F(ThemeShopTest, AFreshRecordGetsEveryThemeAndLevelInOrder) {
  GameData* data = LoadedGameData();
  ThemeShop* shop = MakeThemeShop(3, 10);
  shop->MakeEntries();
  EXPECT_EQ(data->prefData.themeData,
            (std::vector<BaseItemPref>{{"0", true}, {"1", false}, {"2", false}}));
  // An id is the level, an underscore and the theme, with the level running fastest: 0_0, 1_0 up
  // to 9_0, then 0_1.
  std::vector<std::string> expected;
  for (int t = 0; t < 3; ++t)
    for (int l = 0; l < 10; ++l) expected.push_back(std::to_string(l) + "_" + std::to_string(t));
  EXPECT_EQ(Ids(data->prefData.levelData), expected);
  for (const auto& l : data->prefData.levelData) {
    EXPECT_EQ(l.stars, 0);
    // With ten levels the level part is a single digit, so a leading 0 marks the first level of a
    // theme, the only one that starts open.
    EXPECT_EQ(l.unlocked, l.id[0] == '0' ? 1 : 0) << l.id;
  }
}

TEST_F(ThemeShopTest, ASecondPassChangesNothing) {
  GameData* data = LoadedGameData();
  ThemeShop* shop = MakeThemeShop(3, 10);
  shop->MakeEntries();
  // These are the changes a careless second pass would undo: an opened theme and stars on levels
  // that a fresh record has locked or empty.
  GameData::UpdateItemPref(data->prefData.themeData, "2", true);
  data->UpdateLevelPref("3_0", true, 2);
  data->UpdateLevelPref("0_1", true, 3);
  PrefData before = data->prefData;
  shop->MakeEntries();
  EXPECT_EQ(data->prefData, before);
}

TEST_F(ThemeShopTest, TheFirstFramePassWaitsForTheDataAndThenSaves) {
  Prefs::SetGameData(R"({"token": 300})");
  GameData* data = MakeGameData();
  MakeThemeShop(2, 4);
  Frames(5);
  EXPECT_TRUE(data->prefData.levelData.empty());
  // The stored text must stay untouched while the shop waits. Saving the still empty record here
  // would wipe out the 300 tokens.
  EXPECT_EQ(Prefs::gameData(), R"({"token": 300})");

  data->LoadLocal();
  // The flag is what the shop waits for, so it is raised only after the record has been read.
  data->isDataReady = true;
  Frames(2);
  EXPECT_EQ(data->prefData.token, 300);
  EXPECT_EQ(data->prefData.levelData.size(), 8u);
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
}

TEST_F(ThemeShopTest, CurLevelKeepsOnlyLevelsOfTheCurrentTheme) {
  GameData* data = LoadedGameData();
  ThemeShop* shop = MakeThemeShop(2, 10);
  // Gives the two themes different lengths, so the cases show which theme's limit is applied.
  shop->items[1].maxLevel = 5;
  // A value outside the theme's levels is stored as 0, not as the nearest level: with ten levels 9
  // is kept and 10 becomes 0. Theme 7 is read as theme 1 with its five levels, so 3 is kept and 5
  // becomes 0.
  struct Case {
    int theme, value, stored;
  // A current theme past the catalogue is read as the last one, below it as the first.
  } cases[] = {{0, 9, 9}, {0, 10, 0}, {0, 0, 0}, {0, -1, 0}, {1, 4, 4}, {1, 5, 0}, {7, 3, 3}, {7, 5, 0},
               {-1, 9, 9}};
  for (auto c : cases) {
    data->prefData.curThemId = c.theme;
    shop->SetCurLevel(3);  // something else first, so a kept 0 shows
    shop->SetCurLevel(c.value);
    EXPECT_EQ(shop->CurLevel(), c.stored) << "theme " << c.theme << " value " << c.value;
  }
}

TEST_F(ThemeShopTest, LevelsFollowEachOtherInBuildOrderThemeAfterTheme) {
  // The scene index is the first gameplay scene, which is 3, plus theme * maxLevel + level. For
  // theme 3, level 2 and six levels per theme that is 3 + 18 + 2 = 23.
  struct Case {
    int theme, level, maxLevel, scene;
  } cases[] = {{0, 0, 10, GameConstants::GAME_PLAY_SCENE}, {0, 9, 10, 12}, {1, 0, 10, 13},
               {1, 3, 10, 16}, {2, 9, 10, 32}, {3, 2, 6, 23}};
  for (auto c : cases)
    EXPECT_EQ(ThemeShop::LevelScene(c.theme, c.level, c.maxLevel), c.scene)
        << c.theme << "/" << c.level;
  EXPECT_EQ(ThemeShop::LevelId(3, 1), "3_1");
  EXPECT_EQ(ThemeShop::ThemeId(12), "12");

  GameData* data = LoadedGameData();
  ThemeShop* shop = MakeThemeShop(3, 10);
  data->prefData.curThemId = 2;
  shop->SetCurLevel(4);
  // Theme 2, level 4 with ten levels per theme: 3 + 20 + 4.
  EXPECT_EQ(shop->CurLevelScene(), 27);
}

TEST_F(ThemeShopTest, AThemeOpensWhenTheStarsOfUnlockedLevelsReachItsPrice) {
  GameData* data = LoadedGameData();
  ThemeShop* shop = MakeThemeShop(3, 10);  // theme 1 costs 20
  shop->MakeEntries();
  // Six levels with 3 stars make 18, and the next line adds one more.
  for (int l = 0; l < 6; ++l) data->UpdateLevelPref(ThemeShop::LevelId(l, 0), true, 3);
  data->UpdateLevelPref("6_0", true, 1);                 // 19 stars unlocked
  data->prefData.levelData[9].stars = 3;                 // 9_0 is locked: its stars count nothing
  // Counting the locked level would give 19 + 3 = 22 and open the theme by mistake.
  EXPECT_FALSE(shop->CheckThemeUnlock(1));
  EXPECT_EQ(GameData::GetItemPref(data->prefData.themeData, "1")->unlocked, 0);
  // Neither the entry pass called by hand nor a refused unlock writes to the store, so the key
  // doesn't exist yet.
  EXPECT_FALSE(CPlayerPrefs::HasKey("game_data"));

  data->UpdateLevelPref("6_0", true, 2);  // 20
  // Reaching the price exactly is enough; a successful unlock also saves, as the comparison below
  // shows.
  EXPECT_TRUE(shop->CheckThemeUnlock(1));
  EXPECT_EQ(GameData::GetItemPref(data->prefData.themeData, "1")->unlocked, 1);
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
  EXPECT_FALSE(shop->CheckThemeUnlock(2));  // 45 would be needed
}

TEST_F(ThemeShopTest, UnlockAllOpensEverythingAndKeepsTheStars) {
  GameData* data = LoadedGameData();
  ThemeShop* shop = MakeThemeShop(3, 10);
  shop->MakeEntries();
  data->UpdateLevelPref("0_0", true, 3);
  data->UpdateLevelPref("1_0", true, 2);
  GameDebug::UnlockAll();
  for (const auto& t : data->prefData.themeData) EXPECT_EQ(t.unlocked, 1) << t.id;
  for (const auto& l : data->prefData.levelData) EXPECT_EQ(l.unlocked, 1) << l.id;
  EXPECT_EQ(data->GetLevelPref("0_0")->stars, 3);
  EXPECT_EQ(data->GetLevelPref("1_0")->stars, 2);
  EXPECT_EQ(data->prefData.levelData.size(), 30u);
  // UnlockAll saves by itself; no save is called in this test.
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
}

TEST_F(ThemeShopTest, TheCatalogueIsContent) {
  // "items" may be the path of a content file, as here, or the list itself, as in the next scene.
  const Scene& scene = LoadSceneJson(R"({"objects": [{"name": "Shop", "components": [
      {"type": "ThemeShop", "items": "config/themes.json"}]}]})");
  (void)scene;
  ThemeShop* shop = FindObjectOfType<ThemeShop>();
  ASSERT_NE(shop, nullptr);
  ASSERT_FALSE(shop->items.empty()) << "the named file is read into the catalogue";
  for (const auto& item : shop->items) {
    EXPECT_FALSE(item.name.empty());
    EXPECT_EQ(item.maxLevel, 10) << "the level list has ten buttons";
  }
  EXPECT_EQ(shop->items[0].price, 0) << "a new player's first theme is free";

  // A count given as text is refused, not turned into a number.
  EXPECT_THROW(LoadSceneJson(R"({"objects": [{"name": "Shop", "components": [
      {"type": "ThemeShop", "items": [{"name": "A", "maxLevel": "ten"}]}]}]})"),
               ContentError);
  try {
    LoadSceneJson(R"({"objects": [{"name": "Shop", "components": [
        {"type": "ThemeShop", "items": "config/game_config.json"}]}]})");
    ADD_FAILURE() << "a file that is no list of themes must be refused";
  } catch (const ContentError& e) {
    // The message has to carry the path, so whoever edits the content knows which file to open.
    EXPECT_NE(std::string(e.what()).find("config/game_config.json"), std::string::npos) << e.what();
  }
}

TEST_F(ThemeShopTest, CataloguesWithCountsBeyondTheirBoundsAreRefusedByName) {
  auto shop = [](const std::string& items) {
    return R"({"objects": [{"name": "Shop", "components": [{"type": "ThemeShop", "items": )" + items +
           "}]}]}";
  };
  auto skins = [](const std::string& items) {
    return R"({"objects": [{"name": "Skins", "components": [{"type": "SkinShop", "skins": )" + items +
           "}]}]}";
  };
  std::string many = "[";
  // Counts up to and including kMaxThemes, which makes one theme more than allowed.
  for (int i = 0; i <= kMaxThemes; ++i) many += std::string(i ? "," : "") + R"({"maxLevel": 1})";
  many += "]";
  struct Case {
    std::string scene;
    // Text that the error message must contain, so a case can't pass by failing for some other
    // reason.
    const char* named;
  } cases[] = {{shop(R"([{"name": "A", "maxLevel": 1000000}])"), "maxLevel"},
               {shop(R"([{"name": "A", "maxLevel": -1}])"), "maxLevel"},
               {shop(R"([{"name": "A", "maxLevel": 3, "price": -1}])"), "price"},
               {shop(many), "at most 100"},
               {skins(R"([{"price": -1}])"), "price"},
               {skins(R"([{"price": 2147483647}])"), "price"}};
  for (const auto& c : cases) {
    try {
      LoadSceneJson(c.scene);
      // The scene with too many themes is long, so the failure message shows only its beginning.
      ADD_FAILURE() << c.scene.substr(0, 120) << ": must be refused";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  LoadSceneJson(shop(R"([{"name": "A", "maxLevel": 1000}])"));
  EXPECT_EQ(FindObjectOfType<ThemeShop>()->items[0].maxLevel, kMaxLevelsPerTheme) << "the bound itself";
}

TEST_F(ThemeShopTest, EntriesOfALargeCatalogueKeepTheirOrderAndFirstEntries) {
  // The entry pass finds ids through a table: it must still keep the first of a repeated id,
  // fill the gaps in order, and never lock or lower what is there.
  GameData* data = LoadedGameData();
  ThemeShop* shop = MakeThemeShop(2, kMaxLevelsPerTheme);
  // Theme 1 appears twice and theme 0 is missing. The gap is filled at the end, so existing
  // entries keep their places.
  data->prefData.themeData = {{"1", true}, {"1", false}};
  data->prefData.levelData = {{"5_1", true, 2}, {"5_1", false, 0}, {"0_0", false, -4}};
  shop->MakeEntries();
  EXPECT_EQ(data->prefData.themeData,
            (std::vector<BaseItemPref>{{"1", true}, {"1", false}, {"0", true}}));
  auto& levels = data->prefData.levelData;
  // Two themes of 1000 levels are 2000 distinct ids, and the repeated 5_1 adds one.
  ASSERT_EQ(levels.size(), 2u * kMaxLevelsPerTheme + 1);
  EXPECT_EQ(levels[0], (LevelPref{"5_1", true, 2}));
  EXPECT_EQ(levels[1], (LevelPref{"5_1", false, 0})) << "a repeat is left alone";
  EXPECT_EQ(levels[2], (LevelPref{"0_0", true, 0})) << "opened, its stars raised to none";
  // New entries start after the three that were there. 0_0 exists already, so 1_0 is the first
  // gap.
  EXPECT_EQ(levels[3].id, "1_0");
  // Theme 0 still needs 1_0 to 999_0, which fill places 3 to 1001, so theme 1 begins at 1002.
  EXPECT_EQ(levels[2 + kMaxLevelsPerTheme].id, "0_1");
  EXPECT_EQ(levels[2 + kMaxLevelsPerTheme].unlocked, 1);
  EXPECT_EQ(levels.back().id, "999_1");
}

}  // namespace
}  // namespace vellaby::test
