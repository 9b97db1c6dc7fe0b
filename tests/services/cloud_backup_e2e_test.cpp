// The whole signed-in start against real peers on loopback: firebase-server (an independent
// implementation of the database's REST interface) and a local server keeping the documented
// contract of the account endpoint, with a game-service provider the test signs in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/online/online_fixture.h"
#include "services_fixture.h"

namespace vellaby::test {
namespace {

std::string NodeModules() {
  if (const char* dir = std::getenv("VELLABY_NODE_MODULES")) return dir;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/tmp") + "/.cache/vellaby-test-node/node_modules";
}

class CloudBackupEndToEnd : public ServicesTest {
 protected:
  void SetUp() override {
    if (!OnPath("node")) GTEST_SKIP() << "node is not installed: these tests need firebase-server (scripts/setup)";
    const std::string modules = NodeModules();
    ASSERT_TRUE(std::filesystem::exists(modules + "/firebase-server/package.json"))
        << "firebase-server is not installed under " << modules << "; run scripts/setup";
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "platform/online/versioned_database.js").string();
    ASSERT_TRUE(database.Start({"node", script}, {"NODE_PATH=" + modules}));
    auto line = database.ReadLine(30);
    ASSERT_TRUE(line && line->rfind("port ", 0) == 0) << "firebase-server did not start";
    const std::string dbUrl = "http://127.0.0.1:" + line->substr(5) + "?ns=vellaby-test";

    accounts.server().Post("/v1/accounts:signInWithIdp", [this](const httplib::Request& req, httplib::Response& res) {
      accounts.Record(req);
      res.set_content(Json{{"localId", "fb-user-7"}, {"displayName", "Robin"}, {"idToken", IdTokenFor("id-token-1", "fb-user-7")},
                           {"refreshToken", "refresh-1"}, {"expiresIn", "3600"}}
                          .dump(),
                      "application/json");
    });
    accounts.Start();
    UseOnlineSettings(Json{{"auth",
                            {{"apiKey", "test-key"},
                             {"identityToolkitUrl", accounts.url() + "/v1"},
                             {"secureTokenUrl", accounts.url() + "/v1"}}},
                           {"database", {{"url", dbUrl}}}}
                          .dump());
  }

  RealtimeDatabase& Db() { return engine.Service<OnlineServices>().Firebase().DefaultInstance(); }
  bool Synced() {
    CloudSync* sync = FirebaseController::HasInstance() ? FirebaseController::Ins()->Sync() : nullptr;
    return sync && sync->synced() && !sync->busy();
  }
  void PutAccount(const std::string& json) {
    std::optional<TaggedRead> read;
    Db().GetTagged("users/fb-user-7", [&](const TaggedRead& r) { read = r; });
    ASSERT_TRUE(FramesUntil([&] { return read.has_value(); }));
    bool done = false;
    Db().PutIfMatch("users/fb-user-7", json, read->etag, [&](const ConditionalWrite&) { done = true; });
    ASSERT_TRUE(FramesUntil([&] { return done; }));
  }
  /// The record at `key`, as the database holds it now (null when there is none).
  Json Record(const std::string& key) {
    std::optional<TaggedRead> read;
    Db().GetTagged(key, [&](const TaggedRead& r) { read = r; });
    EXPECT_TRUE(FramesUntil([&] { return read.has_value(); }));
    if (!read || !read->ok || !read->snapshot.Exists()) return nullptr;
    return Json::parse(read->snapshot.GetRawJsonValue());
  }
  void Put(const std::string& key, const std::string& json) {
    bool done = false;
    Db().SetRawJsonValue(key, json, [&](WriteOutcome) { done = true; });
    ASSERT_TRUE(FramesUntil([&] { return done; }));
  }
  bool WritesSettled() {
    return FramesUntil([&] { return Db().PendingWrites() == 0; });
  }
  /// A save text as the record it reads as: the database keeps no empty lists and writes 0.0 as
  /// 0, so its form of a record differs in text but not in meaning.
  static std::string Canon(const std::string& text) {
    auto record = ReadSaveText(text);
    return record ? WriteSaveText(*record) : "unreadable: " + text;
  }
  static std::string Canon(const Json& json) { return json.is_null() ? "no record" : Canon(json.dump()); }

  ChildProcess database;
  LocalServer accounts;
};

// First signed-in start: the local record is in place at once, and the record under the old
// key joins it in the background; the join goes under the Firebase account, and so does every
// later save. Another machine's progress, made meanwhile, joins in at the next start.
TEST_F(CloudBackupEndToEnd, TheFirstStartJoinsTheOldCloudRecordAndEverySaveReachesTheAccount) {
  InstallFakeGames();
  PrefData cloud = RecordWithLevels(4, 321);
  cloud.levelData[0].stars = 3;
  Put("game_datag123", WriteSaveText(cloud));
  PrefData local = RecordWithLevels(1, 1);
  local.levelData.emplace_back("0_5", true, 2);
  Prefs::SetGameData(WriteSaveText(local));
  Prefs::SetIsFirstTime(false);

  Boot();
  ASSERT_TRUE(DataReady(1)) << "the menu never waits on the network";
  ASSERT_TRUE(FramesUntil([&] { return Synced(); }));
  EXPECT_TRUE(FirebaseController::Ins()->isFirebaseAuthed);
  EXPECT_TRUE(log.Contains("User signed in successfully: <name> (<id>)"));
  EXPECT_FALSE(log.Contains("Robin") || log.Contains("fb-user-7")) << "no name or id in the log";
  const PrefData& now = GameData::Ins()->prefData;
  auto stars = [](const PrefData& r, const std::string& id) {
    for (auto& l : r.levelData)
      if (l.id == id) return l.stars;
    return -1;
  };
  EXPECT_EQ(stars(now, "0_0"), 3) << "the cloud's better result";
  EXPECT_EQ(stars(now, "0_5"), 2) << "the local level";
  EXPECT_EQ(stars(now, "0_3"), stars(cloud, "0_3"));
  EXPECT_EQ(now.highScore, 321);
  EXPECT_EQ(Canon(Prefs::gameData()), WriteSaveText(now)) << "the join is saved here";
  EXPECT_EQ(Canon(Record("users/fb-user-7")), WriteSaveText(now)) << "and under the account";
  EXPECT_TRUE(Prefs::IsCloudLoaded());
  const Json dump = FirebaseController::DumpMember(engine);
  EXPECT_EQ(dump["provider"], "fake");
  EXPECT_EQ(dump["isFirebaseAuthed"], true);
  EXPECT_EQ(dump["cloudSync"]["synced"], true);
  EXPECT_EQ(dump["cloudSync"]["pending"], false);
  EXPECT_EQ(dump.dump().find("g123"), std::string::npos) << "the dump never shows the id";

  // A level won while signed in reaches the account's record.
  GameData::Ins()->UpdateLevelPref("0_6", true, 2);
  GameData::Ins()->SaveData();
  ASSERT_TRUE(FramesUntil([&] { return Canon(Record("users/fb-user-7")) == WriteSaveText(GameData::Ins()->prefData); }));

  // Another machine wins a level meanwhile; the next start here joins it in, nothing lost.
  Quit();
  Json other = Record("users/fb-user-7");
  other["levelData"].push_back({{"stars", 1}, {"id", "0_8"}, {"unlocked", 1}});
  PutAccount(other.dump());
  Boot();
  ASSERT_TRUE(FramesUntil([&] { return Synced() && stars(GameData::Ins()->prefData, "0_8") == 1; }));
  EXPECT_EQ(stars(GameData::Ins()->prefData, "0_6"), 2);
}

TEST_F(CloudBackupEndToEnd, SignedOutNothingReachesTheDatabase) {
  FakeGames& games = InstallFakeGames();
  games.signInSucceeds = false;
  Boot();
  ASSERT_TRUE(DataReady());
  GameData::Ins()->UpdateLevelPref("0_0", true, 3);
  GameData::Ins()->SaveData();
  Frames(30);
  EXPECT_EQ(Db().PendingWrites(), 0u);
  EXPECT_EQ(Record("game_data"), nullptr);
  EXPECT_EQ(Record("game_datag123"), nullptr);
  EXPECT_EQ(Record("users/fb-user-7"), nullptr);
  EXPECT_TRUE(accounts.Requests().empty()) << "no Firebase sign-in either";
}

// A cloud value that is no sound record is never joined in: it is kept aside here, the local
// record goes on, and it takes the unsound value's place in the cloud.
TEST_F(CloudBackupEndToEnd, AnUnsoundCloudRecordIsKeptAsideAndTheLocalCopyStays) {
  InstallFakeGames();
  PutAccount("{\"levelData\":\"not a list\"}");
  const std::string local = WriteSaveText(RecordWithLevels(2, 20));
  Prefs::SetGameData(local);
  Prefs::SetIsFirstTime(false);
  Boot();
  ASSERT_TRUE(DataReady());
  ASSERT_TRUE(FramesUntil([&] { return Synced(); }));
  EXPECT_EQ(Canon(Prefs::gameData()), Canon(local));
  bool kept = false;
  for (const auto& key : PlayerPrefs::Store().Keys()) kept |= key.rfind(FirebaseController::kCloudUnsoundKey, 0) == 0;
  EXPECT_TRUE(kept);
  EXPECT_EQ(Canon(Record("users/fb-user-7")), Canon(local));
}

// A run that started signed out signs in from the settings: the local copy stays the player
// data, and from the next save on it reaches the cloud record.
TEST_F(CloudBackupEndToEnd, ASignInForBackupMirrorsTheNextSave) {
  FakeGames& games = InstallFakeGames();
  games.signInSucceeds = false;
  const std::string local = WriteSaveText(RecordWithLevels(3, 30));
  Prefs::SetGameData(local);
  Prefs::SetIsFirstTime(false);
  Boot();
  ASSERT_TRUE(DataReady());
  EXPECT_TRUE(CloudDataManager::CanSignInForBackup());
  GameData::Ins()->SaveData();
  Frames(10);
  EXPECT_EQ(Record("game_datag123"), nullptr) << "signed out, nothing is mirrored";

  games.signInSucceeds = true;
  std::optional<bool> signedIn;
  CloudDataManager::Ins()->SignInForBackup([&](bool ok) { signedIn = ok; });
  ASSERT_TRUE(FramesUntil([&] { return FirebaseController::Ins()->isFirebaseAuthed && Synced(); }));
  EXPECT_EQ(signedIn, true);
  EXPECT_FALSE(CloudDataManager::CanSignInForBackup()) << "signed in, the button has nothing left to do";
  EXPECT_EQ(WriteSaveText(GameData::Ins()->prefData), Canon(local)) << "no cloud record: the local copy stays";

  GameData::Ins()->UpdateLevelPref("0_3", true, 1);
  GameData::Ins()->SaveData();
  ASSERT_TRUE(FramesUntil([&] { return Canon(Record("users/fb-user-7")) == WriteSaveText(GameData::Ins()->prefData); }));
}

}  // namespace
}  // namespace vellaby::test
