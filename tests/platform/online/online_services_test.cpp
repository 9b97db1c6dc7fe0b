// The pieces the game's cloud backup stands on, seen from the game's side: the offline provider,
// the settings file, the Firebase project object and the engine's online services.

#include "platform/online/online_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "online_fixture.h"
#include "platform/core/log.h"
#include "platform/online/browser_sign_in.h"
#include "platform/online/secret_store.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// The offline provider: the start-up sign-in fails, later, on the frame thread; every saved-game
// step then reports not-authenticated, so the game's state machines end their waits.
TEST(OfflineGameServices, SignInFailsAndEverySavedGameStepSaysNotAuthenticated) {
  MainThreadQueue queue;
  OfflineGameServices games(queue);
  EXPECT_EQ(games.ProviderName(), "offline");
  games.Initialize({.requestServerAuthCode = true});
  games.SetDebugLogEnabled(false);
  games.Activate();
  std::optional<bool> signedIn;
  games.Authenticate([&](bool ok) { signedIn = ok; });
  EXPECT_FALSE(signedIn.has_value()) << "a completion never runs inside the call";
  queue.Drain();
  // An empty optional does not equal false, so this also proves that the callback ran.
  EXPECT_EQ(signedIn, false);
  EXPECT_FALSE(games.IsAuthenticated());
  EXPECT_EQ(games.UserId(), "");
  EXPECT_EQ(games.ServerAuthCode(), "");

  // Collects the status of the open, read and commit steps in one list; the score report answers
  // with a bool and is kept apart.
  std::vector<SavedGameRequestStatus> statuses;
  std::optional<bool> bytesPresent, reported;
  games.OpenWithAutomaticConflictResolution("game_save_data", DataSource::ReadCacheOrNetwork,
                                            ConflictResolutionStrategy::UseLongestPlaytime,
                                            [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
                                              statuses.push_back(s);
                                              // The file name comes back even on failure, so the
                                              // caller can tell which save the answer is about.
                                              EXPECT_EQ(m.filename, "game_save_data");
                                            });
  // A failed read gives no bytes at all, which differs from an empty save: the optional itself has
  // to be empty.
  games.ReadBinaryData({}, [&](SavedGameRequestStatus s, const std::optional<std::vector<uint8_t>>& bytes) {
    statuses.push_back(s);
    bytesPresent = bytes.has_value();
  });
  games.CommitUpdate({}, {}, {'{', '}'}, [&](SavedGameRequestStatus s, const SavedGameMetadata&) { statuses.push_back(s); });
  games.ReportScore(0, "leaderboard", [&](bool ok) { reported = ok; });
  // One drain is enough for all four completions, as nothing here waits on a network.
  queue.Drain();
  // Comparing with a list of three checks the count too: a step that never answered, or answered
  // twice, would fail here.
  EXPECT_EQ(statuses, std::vector<SavedGameRequestStatus>(3, SavedGameRequestStatus::AuthenticationError));
  EXPECT_EQ(bytesPresent, false);
  EXPECT_EQ(reported, false);
}

TEST(OfflineGameServices, StatusValuesAndNamesAreTheOnesTheGameLogs) {
  struct Row {
    SavedGameRequestStatus status;
    int value;
    const char* name;
  };
  // The numbers are pinned along with the names: success is 1 and the errors run downwards from
  // -1, so reordering the enum would show up here.
  for (Row r : {Row{SavedGameRequestStatus::Success, 1, "Success"}, Row{SavedGameRequestStatus::TimeoutError, -1, "TimeoutError"},
                Row{SavedGameRequestStatus::InternalError, -2, "InternalError"},
                Row{SavedGameRequestStatus::AuthenticationError, -3, "AuthenticationError"},
                Row{SavedGameRequestStatus::BadInputError, -4, "BadInputError"}}) {
    EXPECT_EQ(static_cast<int>(r.status), r.value);
    EXPECT_EQ(SavedGameRequestStatusName(r.status), r.name);
  }
  EXPECT_EQ(static_cast<int>(DependencyStatus::UnavailableOther), 7);
  EXPECT_EQ(DependencyStatusName(DependencyStatus::Available), "Available");
}

TEST(OfflineGameServices, CompletionsOfAProviderThatIsGoneAreDropped) {
  MainThreadQueue queue;
  int calls = 0;
  {
    // The provider lives in an inner scope so that it is destroyed with both completions still
    // queued. The queue outlives it, and the drain below must find nothing left to call.
    OfflineGameServices games(queue);
    games.Authenticate([&](bool) { ++calls; });
    games.ReadBinaryData({}, [&](SavedGameRequestStatus, const std::optional<std::vector<uint8_t>>&) { ++calls; });
  }
  queue.Drain();
  EXPECT_EQ(calls, 0);
}

TEST(OnlineSettingsFile, TheCommittedSettingsReadCleanlyAndLeaveEverythingOff) {
  LogCapture log;
  Resources content(VELLABY_SOURCE_CONTENT);
  OnlineSettings s = OnlineSettings::Load(content);
  // A single logged line would mean that the committed file holds a setting the reader does not
  // know or cannot take.
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_FALSE(s.auth.enabled());
  EXPECT_FALSE(s.database.enabled());
  EXPECT_FALSE(s.browserSignIn.enabled());
  EXPECT_EQ(s.auth.identityToolkitUrl, "https://identitytoolkit.googleapis.com/v1");
  // 4 * 1024 * 1024 is 4194304 bytes.
  EXPECT_EQ(s.http.maxReplyBytes, 4u * 1024 * 1024);
}

TEST(OnlineSettingsFile, MistypedAndUnknownSettingsAreNamedAndKeepTheirDefaults) {
  LogCapture log;
  // Five mistakes and one good value: a number for a text, an unknown name inside a section, a
  // negative timeout, a text in place of a section, and an unknown name at the top.
  Json j = Json::parse(R"({"database": {"url": 5, "colour": "red"}, "http": {"timeoutSeconds": -1, "maxReplyBytes": 100},
                           "auth": "key", "extra": 1})");
  OnlineSettings s = OnlineSettings::FromJson(j, "online.json");
  EXPECT_EQ(s.database.url, "");
  // -1 is a number, but no usable timeout, so it is turned down like a wrong type and the default
  // of 15 stays.
  EXPECT_EQ(s.http.timeoutSeconds, 15);
  // The good value beside the bad timeout is still taken: one mistake does not discard its
  // section.
  EXPECT_EQ(s.http.maxReplyBytes, 100u);
  EXPECT_TRUE(log.Contains("online.json: \"database.url\" should be a text; the default is kept"));
  EXPECT_TRUE(log.Contains("online.json: unknown setting \"database.colour\""));
  EXPECT_TRUE(log.Contains("online.json: \"http.timeoutSeconds\" should be a number"));
  EXPECT_TRUE(log.Contains("online.json: \"auth\" should be an object"));
  EXPECT_TRUE(log.Contains("online.json: unknown setting \"extra\""));
  // One line for each mistake and none for the good value.
  EXPECT_EQ(log.Lines().size(), 5u);
}

struct DependencyRow {
  const char* name;
  OnlineSettings settings;
  DependencyStatus status;
};

// Starts from the default settings and applies one change, so a table row states just what differs
// from the defaults.
OnlineSettings With(std::function<void(OnlineSettings&)> change) {
  OnlineSettings s;
  change(s);
  return s;
}

TEST(FirebaseAppTest, TheDependencyCheckPassesUnlessAConfiguredAddressCannotBeUsed) {
  LogCapture log;
  MainThreadQueue queue;
  HttpClient http(queue);
  std::vector<DependencyRow> rows = {
      {"nothing configured", OnlineSettings{}, DependencyStatus::Available},
      {"hosted", With([](auto& s) { s.auth.apiKey = "k"; s.database.url = "https://x.firebaseio.com"; }), DependencyStatus::Available},
      {"emulators", With([](auto& s) { s.auth.apiKey = "k"; s.auth.emulatorHost = "127.0.0.1:9099"; s.database.url = "http://127.0.0.1:9000?ns=x"; }), DependencyStatus::Available},
      {"plain remote database", With([](auto& s) { s.database.url = "http://x.firebaseio.com"; }), DependencyStatus::UnavailableInvalid},
      {"database not a URL", With([](auto& s) { s.database.url = "x.firebaseio.com"; }), DependencyStatus::UnavailableInvalid},
      {"remote emulator", With([](auto& s) { s.auth.apiKey = "k"; s.auth.emulatorHost = "10.0.0.2:9099"; }), DependencyStatus::UnavailableInvalid},
      {"plain remote accounts", With([](auto& s) { s.auth.apiKey = "k"; s.auth.secureTokenUrl = "http://securetoken.example/v1"; }), DependencyStatus::UnavailableInvalid},
  };
  for (auto& row : rows) {
    // Each row gets its own app, while the HTTP client and the queue are shared.
    FirebaseApp app(http, row.settings);
    std::optional<DependencyStatus> got;
    std::optional<std::string> token;
    app.CheckAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
    app.GetMessagingTokenAsync([&](const std::string& t) { token = t; });
    // Neither answer may arrive inside the call; the drain that follows delivers both.
    EXPECT_FALSE(got.has_value());
    queue.Drain();
    // dependencyProblem() adds the app's own reason to a failure message.
    EXPECT_EQ(got, row.status) << row.name << ": " << app.dependencyProblem();
    // The messaging token is answered with an empty text, whatever the row's status; an optional
    // that was never set would not equal it.
    EXPECT_EQ(token, "") << row.name;
  }
  // The one line: the plain remote database, refused because it is not https.
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Count("Realtime Database: the address http://x.firebaseio.com is refused because it is not https"), 1);
}

/// A content folder with the test build list and, when given, these online settings.
std::string ContentWith(const std::string& onlineJson) {
  // The process id keeps parallel test runs apart and the counter keeps calls within one run
  // apart: process 1234 gets vellaby-online-1234-1, then vellaby-online-1234-2.
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("vellaby-online-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  // Creates the folder itself along with config, so it has to come before the copy into it.
  std::filesystem::create_directories(dir / "config");
  // Overwriting matters when an earlier run with the same process id left its folder behind;
  // without it the copy would fail.
  std::filesystem::copy_file(std::string(VELLABY_TEST_DATA) + "/build.json", dir / "build.json",
                             std::filesystem::copy_options::overwrite_existing);
  // Without settings no online.json is written at all. The stream is a temporary, so the file is
  // flushed and closed by the end of this statement, before an engine reads it.
  if (!onlineJson.empty()) std::ofstream(dir / "config" / "online.json") << onlineJson;
  return dir.string();
}

class OnlineServicesTest : public HeadlessTest {
 protected:
  // ContentWith runs before the base class is constructed, so the folder is complete when the base
  // receives its path.
  OnlineServicesTest() : HeadlessTest(ContentWith("")) {}
};

class BrowserConfiguredTest : public HeadlessTest {
 protected:
  // A client id is the one setting given here, and it is enough to change the provider.
  BrowserConfiguredTest() : HeadlessTest(ContentWith(R"({"browserSignIn": {"clientId": "vellaby-desktop"}})")) {}
};

TEST_F(OnlineServicesTest, AnEngineStartsOfflineAndItsStateShowsNoIds) {
  // The whole object is compared, so a member added to the state fails this test until it is
  // listed here. The user id appears as a yes or no, never as its text.
  EXPECT_EQ(OnlineServices::StateOf(engine).ToJson(),
            Json::parse(R"({"provider":"offline","signedIn":false,"userIdPresent":false,"firebaseSignedIn":false,"pendingWrites":0,"signInUrl":""})"));
  auto& online = engine.Service<OnlineServices>();
  EXPECT_EQ(online.Games().ProviderName(), "offline");
  EXPECT_FALSE(online.Firebase().DefaultInstance().enabled());
  std::optional<bool> signedIn;
  online.Games().Authenticate([&](bool ok) { signedIn = ok; });
  // Running a frame delivers the completion, with no drain by the test itself.
  Frame();
  EXPECT_EQ(signedIn, false);
  EXPECT_EQ(online.State().ToJson()["provider"], "offline");
  // Reachability is read from the system on the frame thread without waiting.
  (void)online.Reach().IsReachable();
  // Whether the network is reachable depends on the machine, so the answer is discarded above and
  // just the fact of a poll is checked.
  EXPECT_GE(online.Reach().polls(), 1);
}

TEST_F(BrowserConfiguredTest, AConfiguredClientIdBringsTheBrowserSignIn) {
  EXPECT_EQ(OnlineServices::StateOf(engine).provider, "browser");
  auto& online = engine.Service<OnlineServices>();
  EXPECT_EQ(online.Games().ProviderName(), "browser");
  // Checks the object's real type as well as the name it reports.
  ASSERT_NE(dynamic_cast<BrowserSignIn*>(&online.Games()), nullptr);
  online.InstallGames(std::make_unique<OfflineGameServices>(engine.mainThread()));
  EXPECT_EQ(online.Games().ProviderName(), "offline");
  // Installing nothing brings back the provider the settings ask for, here the browser one, not
  // the offline one.
  online.InstallGames(nullptr);
  EXPECT_EQ(online.Games().ProviderName(), "browser");
}

// The real keyring: a private session bus with the desktop's Secret Service on it, in a folder of
// the test's own, so the player's keyring is never touched.
class DesktopKeyringTest : public ::testing::Test {
 protected:
  // Order matters: the folders, then the bus, whose printed address the keyring daemon needs, then
  // the daemon, and last this process's own environment.
  void SetUp() override {
    if (MakeDesktopKeyring()->Name() != "keyring") GTEST_SKIP() << "this build has no libsecret: refresh tokens are not kept";
    if (!OnPath("dbus-daemon") || !OnPath("gnome-keyring-daemon"))
      GTEST_SKIP() << "dbus-daemon or gnome-keyring-daemon is not installed (scripts/setup installs both)";
    home = std::filesystem::temp_directory_path() / ("vellaby-keyring-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "run");
    // The XDG rules ask that the runtime folder be open to its owner alone.
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    // Moves the home, data, runtime and cache folders of both daemons under the test's folder, so
    // neither writes to the player's own.
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                    "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                    "XDG_CACHE_HOME=" + (home / "cache").string()};
    // A bus of our own that starts no services on demand: with the stock session set-up, a call
    // made before our daemon has claimed its name starts another keyring daemon, locked, which
    // then asks for a password on a display that is not there.
    const auto config = home / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << (home / "run").string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    // Staying in the foreground keeps the bus a direct child, which Stop can end; the address goes
    // to standard output, where the pipe picks it up.
    ASSERT_TRUE(bus.Start({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile",
                           "--print-address=1"},
                          env));
    // Reading the address also waits for the bus to come up, so the keyring daemon is not started
    // too early.
    auto address = bus.ReadLine(10);
    ASSERT_TRUE(address && !address->empty()) << "the private session bus did not start";
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + *address);
    ASSERT_TRUE(keyringDaemon.Start({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, env));
    // The daemon reads the unlocking password from standard input. No newline is sent, so closing
    // the pipe is what marks its end.
    keyringDaemon.Write("test-password", /*close=*/true);
    // The library finds the bus through the environment; nothing in this process has used one yet.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
  }
  // Also runs after a skipped SetUp, when home is still empty and there is nothing to delete. The
  // keyring daemon stops before the bus it is connected to.
  void TearDown() override {
    keyringDaemon.Stop();
    bus.Stop();
    std::error_code ec;
    // The error code overload keeps a failed clean-up from throwing out of the test.
    std::filesystem::remove_all(home, ec);
  }

  std::filesystem::path home;
  ChildProcess bus, keyringDaemon;
};

TEST_F(DesktopKeyringTest, KeepsFindsAndForgetsASecret) {
  auto keyring = MakeDesktopKeyring();
  std::string account = "test-" + std::to_string(::getpid());
  std::string why;
  // Up to 50 tries with pauses of 100 ms allow about five seconds on top of the calls themselves;
  // the loop ends at the first success.
  bool stored = false;
  // The daemon takes a moment to claim its name on the bus.
  for (int i = 0; i < 50 && !(stored = keyring->Store(account, "secret-value", &why)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(stored) << why;
  EXPECT_EQ(keyring->Lookup(account), "secret-value");
  // Storing under the same account replaces the old secret, as the lookup after it shows.
  EXPECT_TRUE(keyring->Store(account, "newer-value", &why)) << why;
  EXPECT_EQ(keyring->Lookup(account), "newer-value");
  keyring->Clear(account);
  // A cleared account and one that was never stored look the same to the caller: both give
  // nothing.
  EXPECT_EQ(keyring->Lookup(account), std::nullopt);
  EXPECT_EQ(keyring->Lookup("never-kept"), std::nullopt);
}

TEST(NoKeyringStore, KeepsNothing) {
  NoKeyring none;
  std::string why;
  // The refusal comes with a reason, so a caller can report why the token was not kept.
  EXPECT_FALSE(none.Store("google", "token", &why));
  EXPECT_EQ(why, "no keyring: not kept");
  EXPECT_EQ(none.Lookup("google"), std::nullopt);
}

}  // namespace
}  // namespace vellaby::test
