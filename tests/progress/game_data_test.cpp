#include "platform/storage/pref_store.h"
#include "progress/prefs.h"
#include "progress_fixture.h"
#include "platform/online/cloud_backup.h"

namespace vellaby::test {
namespace {

using GameDataTest = ProgressTest;

TEST_F(GameDataTest, AnItemOnceUnlockedStaysUnlocked) {
  std::vector<BaseItemPref> items;
  GameData::UpdateItemPref(items, "1", false);
  EXPECT_EQ(items, (std::vector<BaseItemPref>{{"1", false}})) << "a missing id is appended";
  GameData::UpdateItemPref(items, "1", true);
  GameData::UpdateItemPref(items, "1", false);
  GameData::UpdateItemPref(items, "2", true);
  EXPECT_EQ(items, (std::vector<BaseItemPref>{{"1", true}, {"2", true}}));
  EXPECT_EQ(GameData::GetItemPref(items, "2"), &items[1]);
  EXPECT_EQ(GameData::GetItemPref(items, "3"), nullptr);
}

TEST_F(GameDataTest, ALevelNeverLocksAgainAndItsStarsNeverDrop) {
  GameData* data = MakeGameData();
  data->UpdateLevelPref("0_0", true, 3);
  data->UpdateLevelPref("1_0", false, 1);

  data->UpdateLevelPref("0_0", false, 1);
  data->UpdateLevelPref("0_0", 2);
  data->UpdateLevelPref("1_0", true, 2);
  data->UpdateLevelPref("9_9", 3);  // no such entry: nothing is made
  EXPECT_EQ(data->prefData.levelData,
            (std::vector<LevelPref>{{"0_0", true, 3}, {"1_0", true, 2}}));
  data->UpdateLevelPref("1_0", 3);
  EXPECT_EQ(data->GetLevelPref("1_0")->stars, 3);
  EXPECT_EQ(data->GetLevelPref("2_0"), nullptr);
}

TEST_F(GameDataTest, ATimedActionIsKeptUnderItsNameWithTime) {
  GameData* data = MakeGameData();
  EXPECT_EQ(data->GetAction("daily_gift"), nullptr);
  data->UpdateAction("daily_gift", "100.5");
  data->UpdateAction("daily_gift", "200.25");
  data->UpdateAction("rate", "3");
  ASSERT_EQ(data->prefData.timeActions.size(), 2u);
  EXPECT_EQ(data->prefData.timeActions[0], TimeActionPref("daily_gift_time", "200.25"));
  ASSERT_NE(data->GetAction("daily_gift"), nullptr);
  EXPECT_EQ(data->GetAction("daily_gift")->value, "200.25");
  EXPECT_EQ(data->GetAction("daily_gift_time"), nullptr);
}

TEST_F(GameDataTest, TotalStartsCountsUnlockedEntriesOfARunByPosition) {
  GameData* data = MakeGameData();
  EXPECT_EQ(data->TotalStarts(0, 10, 10), 0);
  // Two themes of three levels; 2_0 holds stars while locked and counts nothing.
  data->prefData.levelData = {{"0_0", true, 3}, {"1_0", true, 2}, {"2_0", false, 3},
                              {"0_1", true, 1}, {"1_1", false, 0}, {"2_1", true, 2}};
  struct Case {
    int themId, total, maxLevel, expected;
  } cases[] = {{0, 3, 3, 5}, {1, 3, 3, 3}, {0, 6, 3, 8}, {0, 6, 10, 8}, {0, 0, 3, 0},
               {0, -2, 3, 0}, {1, 10, 3, 3}, {2, 3, 3, 0}, {-1, 4, 3, 3}, {0, 1, 3, 3}};
  for (auto c : cases)
    EXPECT_EQ(data->TotalStarts(c.themId, c.total, c.maxLevel), c.expected)
        << c.themId << " " << c.total << " " << c.maxLevel;
}

TEST_F(GameDataTest, TokensAndTheBestScore) {
  GameData* data = MakeGameData();
  data->prefData.token = 50;
  EXPECT_TRUE(data->IsEnoughToken(50));
  EXPECT_FALSE(data->IsEnoughToken(51));
  data->SetBestScore(10);
  data->SetBestScore(4);
  EXPECT_EQ(data->prefData.highScore, 10);
}

TEST_F(GameDataTest, NothingIsSavedBeforeARecordHasBeenLoaded) {
  Prefs::SetGameData(R"({"token": 900})");
  GameData* data = MakeGameData();
  data->prefData.token = 1;
  data->SaveData();
  EXPECT_EQ(Prefs::gameData(), R"({"token": 900})");
  EXPECT_TRUE(log.Contains("not been loaded"));

  data->LoadLocal();
  EXPECT_EQ(data->prefData.token, 900);
  data->SaveData();
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
}

TEST_F(GameDataTest, TheFirstRunStartsFromDefaultsAndSavesThem) {
  GameData* data = MakeGameData();
  int inits = 0, locals = 0;
  data->OnInit.AddListener([&] {
    ++inits;
    EXPECT_EQ(Prefs::gameData(), "") << "OnInit comes before the first save";
  });
  data->OnLocalLoaded.AddListener([&] { ++locals; });
  data->LoadLocal();
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(locals, 1);
  EXPECT_EQ(data->prefData.musicVol, 0.8f);
  EXPECT_EQ(data->prefData.soundVol, 1.0f);
  EXPECT_EQ(data->prefData.gameLevel, 1);
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
}

TEST_F(GameDataTest, AStoredRecordIsLoadedEvenWhileTheFirstRunFlagIsSet) {
  // A start straight into a level leaves the flag set (the home screen clears it); what was won
  // there must not be reset by the next start.
  for (bool firstTime : {true, false}) {
    SCOPED_TRACE(firstTime);
    Prefs::SetIsFirstTime(firstTime);
    Prefs::SetGameData(R"({"musicVol": 0.3, "token": 120, "levelData": [{"stars": 2, "id": "0_0", "unlocked": 1}]})");
    GameData* data = MakeGameData();
    int inits = 0;
    data->OnInit.AddListener([&] { ++inits; });
    data->LoadLocal();
    EXPECT_EQ(inits, 0);
    EXPECT_EQ(data->prefData.token, 120);
    EXPECT_EQ(data->prefData.musicVol, 0.3f);
    EXPECT_EQ(data->prefData.levelData.at(0).stars, 2);
    Destroy(data->gameObject());
    Frame();
  }
}

TEST_F(GameDataTest, AfterTheFirstRunAnEmptyStoreLeavesTheFreshRecord) {
  Prefs::SetIsFirstTime(false);
  GameData* data = MakeGameData();
  data->LoadLocal();
  EXPECT_EQ(data->prefData, PrefData{});
  EXPECT_FALSE(CPlayerPrefs::HasKey("game_data"));
  EXPECT_TRUE(data->dataLoaded());
}

TEST_F(GameDataTest, AnUnreadableStoredRecordIsKeptAsideBeforeAnythingSavesOverIt) {
  Prefs::SetIsFirstTime(false);
  struct Case {
    const char* what;
    bool sealed;
    std::string text;
  } cases[] = {{"not Base64", false, "%%% not base64"},
               {"not JSON", true, "{\"token\": 5"},
               {"a member of the wrong type", true, R"({"token": "five"})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sealed) Prefs::SetGameData(c.text);
    else engine.prefs().SetString("game_data", c.text);
    std::string stored = engine.prefs().GetString("game_data");
    GameData* data = MakeGameData();
    log.Clear();
    data->LoadLocal();
    EXPECT_EQ(engine.prefs().GetString(GameData::kUnreadableKey), stored);
    EXPECT_EQ(data->prefData.musicVol, 0.8f) << "starts from first-run defaults";
    EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
    EXPECT_TRUE(log.Contains(GameData::kUnreadableKey));
    Destroy(data->gameObject());
    Frame();
  }
}

class RecordingBackup : public CloudBackup {
 public:
  std::string user;
  std::vector<std::string> saved;
  std::string UserId() const override { return user; }
  void FBSaveJson(const std::string& json) override { saved.push_back(json); }
};

TEST_F(GameDataTest, SavesReachTheCloudBackupOnlyWhileSignedIn) {
  RecordingBackup backup;
  CloudBackup::Install(&backup);
  GameData* data = LoadedGameData();
  data->SaveData();
  EXPECT_TRUE(backup.saved.empty());

  backup.user = "g123";
  data->prefData.token = 5;
  data->SaveData();
  ASSERT_EQ(backup.saved.size(), 1u);
  EXPECT_EQ(backup.saved[0], Prefs::gameData());
  CloudBackup::Install(nullptr);
  EXPECT_EQ(CloudBackup::Current().UserId(), "");
}

}  // namespace
}  // namespace vellaby::test
