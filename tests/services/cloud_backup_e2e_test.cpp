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
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "platform/online/firebase_server.js").string();
    ASSERT_TRUE(database.Start({"node", script}, {"NODE_PATH=" + modules}));
    auto line = database.ReadLine(30);
    ASSERT_TRUE(line && line->rfind("port ", 0) == 0) << "firebase-server did not start";
    const std::string dbUrl = "http://127.0.0.1:" + line->substr(5) + "?ns=vellaby-test";

    accounts.server().Post("/v1/accounts:signInWithIdp", [this](const httplib::Request& req, httplib::Response& res) {
      accounts.Record(req);
      res.set_content(Json{{"localId", "fb-user-7"}, {"displayName", "Robin"}, {"idToken", "id-token-1"},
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
  /// The record at `key`, as the database holds it now (null when there is none).
  Json Record(const std::string& key) {
    std::optional<DatabaseRead> read;
    Db().GetValue(key, [&](const DatabaseRead& r) { read = r; });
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

// First signed-in start with a record in the cloud: it becomes the player data and the local
// copy. The next start keeps the local copy although the cloud changed, and writes it back; a
// level won meanwhile reaches the cloud record.
TEST_F(CloudBackupEndToEnd, TheFirstStartTakesTheCloudAndLaterStartsKeepTheLocalCopy) {
  InstallFakeGames();
  const std::string cloud = WriteSaveText(RecordWithLevels(4, 321));
  Put("game_datag123", cloud);
  Prefs::SetGameData(WriteSaveText(RecordWithLevels(1, 1)));
  Prefs::SetIsFirstTime(false);

  Boot();
  ASSERT_TRUE(DataReady());
  EXPECT_TRUE(FirebaseController::Ins()->isFirebaseAuthed);
  EXPECT_TRUE(log.Contains("User signed in successfully: Robin (fb-user-7)"));
  EXPECT_EQ(WriteSaveText(GameData::Ins()->prefData), Canon(cloud));
  EXPECT_EQ(Canon(Prefs::gameData()), Canon(cloud)) << "the local copy is replaced";
  EXPECT_TRUE(Prefs::IsCloudLoaded());
  const Json dump = FirebaseController::DumpMember(engine);
  EXPECT_EQ(dump["provider"], "fake");
  EXPECT_EQ(dump["userIdPresent"], true);
  EXPECT_EQ(dump["isFirebaseAuthed"], true);
  EXPECT_EQ(dump["IsCloudLoaded"], true);
  EXPECT_EQ(dump.dump().find("g123"), std::string::npos) << "the dump never shows the id";

  // A level won while signed in reaches the cloud record.
  GameData::Ins()->UpdateLevelPref("0_4", true, 2);
  GameData::Ins()->SaveData();
  ASSERT_TRUE(WritesSettled());
  EXPECT_EQ(Canon(Record("game_datag123")), WriteSaveText(GameData::Ins()->prefData));

  // Another device changes the cloud record; this installation's next start keeps its own copy
  // and writes it back at once.
  const std::string local = Prefs::gameData();
  Quit();
  Put("game_datag123", WriteSaveText(RecordWithLevels(9, 999)));
  Boot();
  ASSERT_TRUE(DataReady());
  EXPECT_EQ(WriteSaveText(GameData::Ins()->prefData), Canon(local));
  ASSERT_TRUE(FramesUntil([&] { return Canon(Record("game_datag123")) == Canon(local); }));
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
  EXPECT_TRUE(accounts.Requests().empty()) << "no Firebase sign-in either";
}

// A cloud text that is no save record never replaces the local copy, is kept aside, and the
// start still ends; the record is repaired by the next save.
TEST_F(CloudBackupEndToEnd, AnUnreadableCloudRecordIsKeptAsideAndTheLocalCopyStays) {
  InstallFakeGames();
  Put("game_datag123", "{\"levelData\":\"not a list\"}");
  const std::string local = WriteSaveText(RecordWithLevels(2, 20));
  Prefs::SetGameData(local);
  Prefs::SetIsFirstTime(false);
  Boot();
  ASSERT_TRUE(DataReady());
  EXPECT_EQ(Canon(Prefs::gameData()), Canon(local));
  EXPECT_FALSE(Prefs::IsCloudLoaded());
  bool kept = false;
  for (const auto& key : PlayerPrefs::Store().Keys()) kept |= key.rfind(GameData::kUnreadableKey, 0) == 0;
  EXPECT_TRUE(kept);
  GameData::Ins()->SaveData();
  ASSERT_TRUE(WritesSettled());
  EXPECT_EQ(Canon(Record("game_datag123")), Canon(local));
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
  ASSERT_TRUE(FramesUntil([&] { return FirebaseController::Ins()->isFirebaseAuthed && Prefs::IsCloudLoaded(); }));
  EXPECT_EQ(signedIn, true);
  EXPECT_FALSE(CloudDataManager::CanSignInForBackup()) << "signed in, the button has nothing left to do";
  EXPECT_EQ(WriteSaveText(GameData::Ins()->prefData), Canon(local)) << "no cloud record: the local copy stays";

  GameData::Ins()->UpdateLevelPref("0_3", true, 1);
  GameData::Ins()->SaveData();
  ASSERT_TRUE(WritesSettled());
  EXPECT_EQ(Canon(Record("game_datag123")), WriteSaveText(GameData::Ins()->prefData));
}

}  // namespace
}  // namespace vellaby::test
