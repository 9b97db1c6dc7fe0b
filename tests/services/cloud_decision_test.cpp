// Which copy of the player data a signed-in start uses, and the saved-game and leaderboard
// state machines, against a provider and a cloud read the test drives.

#include <gtest/gtest.h>

#include "services/firebase_controller.h"
#include "services_fixture.h"

namespace vellaby::test {
namespace {

TEST(CloudPath, IsGameDataDirectlyFollowedByTheId) {
  struct Row {
    const char* id;
    const char* path;
  };
  for (Row r : {Row{"g123", "game_datag123"}, Row{"a_B-9", "game_dataa_B-9"}}) {
    EXPECT_EQ(FirebaseController::CloudPath(r.id), r.path);
    EXPECT_TRUE(RealtimeDatabase::IsValidKey(FirebaseController::CloudPath(r.id))) << r.id;
  }
}

class DecisionTest : public ServicesTest {
 protected:
  void SetUp() override {
    backup.id = "g123";
    CloudBackup::Install(&backup);
  }
  RecordingBackup backup;
};

// One row per situation at a signed-in start: what is stored here, whether this installation has
// taken its data from the cloud, and what the cloud read brings.
TEST_F(DecisionTest, EachSituationAtASignedInStartUsesItsCopy) {
  const std::string local = WriteSaveText(RecordWithLevels(2, 10));
  const std::string cloud = WriteSaveText(RecordWithLevels(5, 99));
  enum class Uses { Local, Cloud, Defaults };
  struct Row {
    const char* name;
    bool cloudLoadedBefore;
    bool localStored;
    std::optional<std::string> read;  // nothing: the read failed
    Uses uses;
    bool cloudLoadedAfter;
    bool writtenBack;   // the record in use was sent to the cloud at once
    bool keptAside;     // the cloud text was kept under a key of its own
    bool localKept;     // the local record it replaced was kept under a key of its own
  };
  const Row rows[] = {
      {"first take, cloud record present", false, true, cloud, Uses::Cloud, true, false, false, true},
      {"first take, no cloud record, first run", false, false, std::string(), Uses::Defaults, true, true, false, false},
      {"first take, no cloud record, local copy", false, true, std::string(), Uses::Local, true, false, false, false},
      {"cloud taken before: local wins over a newer cloud", true, true, cloud, Uses::Local, true, true, false, false},
      {"the read failed", false, true, std::nullopt, Uses::Local, false, false, false, false},
      {"the cloud text is not a save record", false, true, std::string("[1,2"), Uses::Local, false, false, true, false},
      {"the cloud text is JSON of another shape", false, true, std::string("{\"levelData\":7}"), Uses::Local, false,
       false, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    PlayerPrefs::DeleteAll();
    backup.written.clear();
    Prefs::SetIsCloudLoaded(r.cloudLoadedBefore);
    std::string localBytes;  // kept copies hold exactly what "game_data" held
    if (r.localStored) {
      Prefs::SetGameData(local);
      Prefs::SetIsFirstTime(false);
      localBytes = PlayerPrefs::Store().Raw(PrefConstants::GAME_DATA)->bytes;
    }
    GameData* data = MakeGameData();
    int reads = 0;
    data->AsyncData([&](std::function<void(std::optional<std::string>)> done) {
      ++reads;
      done(r.read);
    });
    ASSERT_TRUE(DataReady(2));
    const std::string inUse = WriteSaveText(data->prefData);
    const std::string expected = r.uses == Uses::Cloud ? cloud : r.uses == Uses::Local ? local : inUse;
    EXPECT_EQ(inUse, expected);
    if (r.uses == Uses::Defaults) {
      EXPECT_FLOAT_EQ(data->prefData.musicVol, 0.8f);
    }
    EXPECT_EQ(reads, r.cloudLoadedBefore ? 0 : 1);
    EXPECT_EQ(Prefs::IsCloudLoaded(), r.cloudLoadedAfter);
    // The local copy is the record in use; an unreadable cloud text never replaced it.
    EXPECT_EQ(ReadSaveText(Prefs::gameData()).has_value(), true);
    EXPECT_EQ(WriteSaveText(*ReadSaveText(Prefs::gameData())), expected);
    EXPECT_EQ(!backup.written.empty() && backup.written.back() == expected, r.writtenBack);
    std::vector<std::string> replaced;
    bool kept = false;
    for (const auto& key : PlayerPrefs::Store().Keys()) {
      kept |= key.rfind(GameData::kUnreadableKey, 0) == 0;
      if (key.rfind(GameData::kReplacedKey, 0) == 0) replaced.push_back(PlayerPrefs::Store().Raw(key)->bytes);
    }
    EXPECT_EQ(kept, r.keptAside);
    EXPECT_EQ(replaced, r.localKept ? std::vector<std::string>{localBytes} : std::vector<std::string>{});
    Destroy(data->gameObject());
    Frame();
  }
}

// The first signed-in start takes the cloud record; a local value that does not read is kept
// under a key of its own before the cloud copy takes its place.
TEST_F(DecisionTest, AnUnreadableLocalValueIsKeptBeforeTheCloudCopyReplacesIt) {
  const std::string cloud = WriteSaveText(RecordWithLevels(5, 99));
  const std::string garbage = "not a sealed record";
  PlayerPrefs::SetString(PrefConstants::GAME_DATA, garbage);
  Prefs::SetIsFirstTime(false);
  GameData* data = MakeGameData();
  data->AsyncData([&](std::function<void(std::optional<std::string>)> done) { done(cloud); });
  ASSERT_TRUE(DataReady(2));
  EXPECT_EQ(WriteSaveText(data->prefData), cloud);
  ASSERT_TRUE(ReadSaveText(Prefs::gameData()).has_value());
  std::vector<std::string> keptValues;
  for (const auto& key : PlayerPrefs::Store().Keys())
    if (key.rfind(GameData::kUnreadableKey, 0) == 0) keptValues.push_back(PlayerPrefs::GetString(key));
  ASSERT_EQ(keptValues.size(), 1u);
  EXPECT_EQ(keptValues[0], garbage);
}

// Signed out, the save never reaches the backup, even when the Firebase check passed.
TEST_F(ServicesTest, ASignedOutRunLoadsLocallyAndNeverMirrors) {
  Prefs::SetGameData(WriteSaveText(RecordWithLevels(1, 5)));
  Prefs::SetIsFirstTime(false);
  Boot();
  ASSERT_TRUE(DataReady(5));
  ASSERT_TRUE(FramesUntil([] { return FirebaseController::Ins()->dependencyStatus == DependencyStatus::Available; }, 5));
  EXPECT_EQ(GameData::Ins()->prefData.highScore, 5);
  EXPECT_EQ(CloudDataManager::Ins()->UserId, "");
  EXPECT_EQ(FirebaseController::Ins()->dependencyStatus, DependencyStatus::Available);
  EXPECT_EQ(&CloudBackup::Current(), static_cast<CloudBackup*>(FirebaseController::Ins()));
  GameData::Ins()->SetBestScore(50);
  GameData::Ins()->SaveData();
  EXPECT_EQ(engine.Service<OnlineServices>().Firebase().DefaultInstance().PendingWrites(), 0u);
  EXPECT_EQ(FirebaseController::Ins()->Db(), nullptr);
}

// Signed in with the game service but Firebase cannot sign in (no account configured here): the
// start ends on the local copy, ready before the sign-in has even been asked for.
TEST_F(ServicesTest, AFailedFirebaseSignInStillEndsTheWaitOnTheLocalCopy) {
  FakeGames& games = InstallFakeGames();
  Prefs::SetGameData(WriteSaveText(RecordWithLevels(1, 7)));
  Prefs::SetIsFirstTime(false);
  Boot();
  ASSERT_TRUE(DataReady(5));
  ASSERT_TRUE(FramesUntil([&] { return log.Contains("SignInWithCredentialAsync encountered an error: "); }));
  EXPECT_EQ(games.signIns, 1);
  EXPECT_EQ(CloudDataManager::Ins()->UserId, "g123");
  EXPECT_FALSE(FirebaseController::Ins()->isFirebaseAuthed);
  EXPECT_EQ(GameData::Ins()->prefData.highScore, 7);
  EXPECT_TRUE(log.Contains("SignInWithCredentialAsync encountered an error: "));
  EXPECT_FALSE(Prefs::IsCloudLoaded());
}

TEST_F(ServicesTest, SignInStartsATenthOfASecondAfterTheFirstFrame) {
  FakeGames& games = InstallFakeGames();
  Boot();
  Frame();  // Start: the sign-in is scheduled
  RunFor(0.05);
  EXPECT_EQ(games.signIns, 0);
  RunFor(0.1);
  EXPECT_EQ(games.signIns, 1);
}

class SavedGameTest : public ServicesTest {
 protected:
  void SetUp() override {
    games = &InstallFakeGames();
    games->SetSignedIn(true);
    manager = Spawn("CloudDataManager")->AddComponent<CloudDataManager>();
    LoadedGameData();
  }
  FakeGames* games = nullptr;
  CloudDataManager* manager = nullptr;
};

TEST_F(SavedGameTest, ASecondLoadWhileOneIsInFlightIsIgnored) {
  games->stored = std::vector<uint8_t>{'h', 'i'};
  std::vector<std::string> got;
  manager->LoadFromCloud([&](const std::string& t) { got.push_back("first " + t); });
  manager->LoadFromCloud([&](const std::string& t) { got.push_back("second " + t); });
  EXPECT_TRUE(manager->isProcessing());
  ASSERT_TRUE(FramesUntil([&] { return !got.empty(); }, 2));
  Frames(5);
  EXPECT_EQ(got, std::vector<std::string>{"first hi"});
  EXPECT_EQ(games->opens, 1);
  EXPECT_TRUE(log.Contains("Loading game progress from the cloud."));
}

TEST_F(SavedGameTest, AFailedOpenEndsTheWaitWithThePreviousText) {
  manager->SaveToCloud("saved text");
  ASSERT_TRUE(FramesUntil([&] { return !manager->isProcessing(); }, 2));
  games->openStatus = SavedGameRequestStatus::TimeoutError;
  std::optional<std::string> got;
  manager->LoadFromCloud([&](const std::string& t) { got = t; });
  ASSERT_TRUE(FramesUntil([&] { return got.has_value(); }, 2));
  EXPECT_EQ(*got, "saved text");
  EXPECT_TRUE(log.Contains("Error opening Saved GameTimeoutError"));
}

TEST_F(SavedGameTest, ASaveRoundTripsAndFailuresNameTheirStatus) {
  manager->SaveToCloud("{\"a\":1}");
  ASSERT_TRUE(FramesUntil([&] { return !manager->isProcessing(); }, 2));
  ASSERT_TRUE(games->stored.has_value());
  EXPECT_EQ(std::string(games->stored->begin(), games->stored->end()), "{\"a\":1}");

  games->commitStatus = SavedGameRequestStatus::InternalError;
  manager->SaveToCloud("x");
  ASSERT_TRUE(FramesUntil([&] { return !manager->isProcessing(); }, 2));
  EXPECT_TRUE(log.Contains("Error SavingInternalError"));

  games->stored.reset();
  std::optional<std::string> got;
  manager->LoadFromCloud([&](const std::string& t) { got = t; });
  ASSERT_TRUE(FramesUntil([&] { return got.has_value(); }, 2));
  EXPECT_EQ(*got, "x") << "a saved game without data leaves the text as it was";
  EXPECT_TRUE(log.Contains("No Data saved to the cloud"));
}

TEST_F(SavedGameTest, SignedOutLoadsAndSavesDoNothing) {
  games->SetSignedIn(false);
  bool called = false;
  manager->LoadFromCloud([&](const std::string&) { called = true; });
  manager->SaveToCloud("x");
  Frames(5);
  EXPECT_FALSE(called);
  EXPECT_FALSE(manager->isProcessing());
  EXPECT_EQ(games->opens, 0);
}

// The leaderboard button signs in first and shows nothing on that press; the next press reports
// the best score (0 by default) and opens the board.
TEST_F(SavedGameTest, TheLeaderboardSignsInFirst) {
  Spawn("FirebaseController")->AddComponent<FirebaseController>();  // the sign-in hands it the account
  games->SetSignedIn(false);
  manager->ShowLeaderboard();
  EXPECT_EQ(games->signIns, 1);
  ASSERT_TRUE(FramesUntil([&] { return games->IsAuthenticated(); }, 2));
  EXPECT_TRUE(games->shown.empty());
  EXPECT_TRUE(games->reported.empty());
  manager->ShowLeaderboard();
  ASSERT_EQ(games->reported.size(), 1u);
  EXPECT_EQ(games->reported[0].first, 0);
  EXPECT_EQ(games->shown.size(), 1u);
  EXPECT_EQ(games->shown[0], games->reported[0].second);
}

}  // namespace
}  // namespace vellaby::test
