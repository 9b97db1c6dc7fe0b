// The account client against the official Authentication emulator of firebase-tools, on loopback.
// The emulator is large and slow to start, so these run only when VELLABY_FIREBASE_EMULATOR=1;
// scripts/setup installs it then. The contract tests in firebase_auth_test.cpp run always.

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "online_fixture.h"
#include "platform/core/log.h"
#include "platform/online/firebase_auth.h"
#include "platform/online/oauth.h"
#include "platform/online/realtime_database.h"
#include "platform/online/reply_json.h"

namespace vellaby::test {
namespace {

namespace fs = std::filesystem;

fs::path EmulatorTools() {
  std::string dir;
  if (const char* d = std::getenv("VELLABY_TEST_NODE_DIR")) dir = d;
  else dir = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.cache/vellaby-test-node";
  return fs::path(dir) / "firebase-tools" / "node_modules" / "firebase-tools" / "lib" / "bin" / "firebase.js";
}

/// A port nobody listens on right now.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

/// The user a Firebase ID token names ("user_id" in its payload); empty when it is not a token.
std::string TokenUser(const std::string& token) {
  auto first = token.find('.');
  auto second = token.find('.', first + 1);
  if (first == std::string::npos || second == std::string::npos) return "";
  auto payload = FromBase64Url(std::string_view(token).substr(first + 1, second - first - 1));
  auto claims = payload ? ParseReplyJson(*payload) : std::nullopt;
  return claims && (*claims)["user_id"].is_string() ? (*claims)["user_id"].get<std::string>() : "";
}

/// One emulator for the whole suite: it takes several seconds to start.
class AuthEmulatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* on = std::getenv("VELLABY_FIREBASE_EMULATOR");
    if (!on || std::string(on) != "1") return;
    if (!fs::exists(EmulatorTools()) || !OnPath("node")) return;
    folder = new fs::path(fs::temp_directory_path() / ("vellaby-auth-emulator-" + std::to_string(::getpid())));
    fs::create_directories(*folder / "config");
    port = FreePort();
    // The hub and the log stream take ports of their own; free ones keep parallel runs apart.
    std::ofstream(*folder / "firebase.json")
        << Json{{"emulators",
                 {{"auth", {{"host", "127.0.0.1"}, {"port", port}}},
                  {"hub", {{"host", "127.0.0.1"}, {"port", FreePort()}}},
                  {"logging", {{"host", "127.0.0.1"}, {"port", FreePort()}}},
                  {"ui", {{"enabled", false}}},
                  {"singleProjectMode", true}}}}
               .dump();
    emulator = new ChildProcess;
    // Run from its own folder, so its debug log and settings stay out of the build tree.
    bool started = emulator->Start(
        {"sh", "-c", "cd \"$0\" && exec node \"$1\" emulators:start --only auth --project demo-vellaby >emulator.log 2>&1",
         folder->string(), EmulatorTools().string()},
        {"XDG_CONFIG_HOME=" + (*folder / "config").string(), "FIREBASE_CLI_DISABLE_UPDATE_CHECK=true"});
    if (!started) return;
    httplib::Client probe("127.0.0.1", port);
    probe.set_connection_timeout(0, 200000);
    for (int i = 0; i < 600 && !ready; ++i) {
      auto res = probe.Get("/");
      ready = res && res->status == 200 && res->body.find("\"ready\"") != std::string::npos;
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  static void TearDownTestSuite() {
    delete emulator;
    emulator = nullptr;
    if (folder) {
      std::error_code ec;
      fs::remove_all(*folder, ec);
      delete folder;
      folder = nullptr;
    }
  }

  void SetUp() override {
    const char* on = std::getenv("VELLABY_FIREBASE_EMULATOR");
    if (!on || std::string(on) != "1")
      GTEST_SKIP() << "set VELLABY_FIREBASE_EMULATOR=1 (and run scripts/setup with it) to test against the "
                      "Authentication emulator of firebase-tools";
    ASSERT_TRUE(fs::exists(EmulatorTools())) << "firebase-tools is not installed at " << EmulatorTools()
                                             << "; run VELLABY_FIREBASE_EMULATOR=1 scripts/setup";
    ASSERT_TRUE(ready) << "the Authentication emulator did not start; see "
                       << (folder ? (*folder / "emulator.log").string() : std::string("its log"));
    settings.apiKey = "fake-api-key";
    settings.emulatorHost = "127.0.0.1:" + std::to_string(port);
  }

  AuthResult SignIn(FirebaseAuth& auth, const IdpCredential& credential) {
    std::optional<AuthResult> result;
    auth.SignInWithCredential(credential, [&](const AuthResult& r) { result = r; });
    EXPECT_TRUE(PumpUntil(queue, [&] { return result.has_value(); }, 30));
    return result.value_or(AuthResult{});
  }
  std::string Token(FirebaseAuth& auth) {
    std::optional<std::string> token;
    auth.WithIdToken([&](const std::string& t) { token = t; });
    EXPECT_TRUE(PumpUntil(queue, [&] { return token.has_value(); }, 30));
    return token.value_or("");
  }

  /// The emulator takes a provider's id token as plain JSON claims, as its documentation says.
  static IdpCredential Player(const std::string& sub, const std::string& name) {
    return IdpCredential::Google(Json{{"sub", sub}, {"email", sub + "@example.invalid"}, {"name", name}}.dump());
  }

  static inline fs::path* folder = nullptr;
  static inline ChildProcess* emulator = nullptr;
  static inline int port = 0;
  static inline bool ready = false;

  LogCapture log;
  MainThreadQueue queue;
  HttpClient http{queue};
  OnlineSettings::Auth settings;
  double now = 1000;
  FirebaseAuth::Clock clock = [this] { return now; };
};

// The same Google account comes back as the same user, whose id is a key the database takes.
TEST_F(AuthEmulatorTest, AGoogleCredentialSignsInAsTheSameUserEachTime) {
  FirebaseAuth first(http, settings, clock);
  AuthResult a = SignIn(first, Player("vellaby-tester-1", "Robin"));
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(a.user.displayName, "Robin");
  EXPECT_TRUE(RealtimeDatabase::IsValidKey("game_data" + a.user.userId)) << a.user.userId;
  EXPECT_FALSE(Token(first).empty());

  FirebaseAuth again(http, settings, clock);
  AuthResult b = SignIn(again, Player("vellaby-tester-1", "Robin"));
  ASSERT_TRUE(b.ok()) << b.error;
  EXPECT_EQ(b.user.userId, a.user.userId);

  FirebaseAuth other(http, settings, clock);
  AuthResult c = SignIn(other, Player("vellaby-tester-2", "Sam"));
  ASSERT_TRUE(c.ok()) << c.error;
  EXPECT_NE(c.user.userId, a.user.userId);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// Near the end of its life the token is refreshed at the emulator's secure-token endpoint (a
// refused refresh would end the session), and the session goes on as the same user.
TEST_F(AuthEmulatorTest, TheIdTokenIsRefreshedAndTheUserStays) {
  FirebaseAuth auth(http, settings, clock);
  AuthResult r = SignIn(auth, Player("vellaby-tester-3", "Kit"));
  ASSERT_TRUE(r.ok()) << r.error;
  std::string before = Token(auth);
  EXPECT_EQ(TokenUser(before), r.user.userId);
  now += 3590;
  std::string after = Token(auth);
  EXPECT_EQ(TokenUser(after), r.user.userId);
  ASSERT_TRUE(auth.IsSignedIn());
  EXPECT_EQ(auth.CurrentUser()->userId, r.user.userId);
  now += 3590;
  EXPECT_FALSE(Token(auth).empty());
  EXPECT_TRUE(auth.IsSignedIn());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  EXPECT_FALSE(log.Contains(before));
}

// A credential the emulator cannot read is refused with its word, and nobody is signed in.
TEST_F(AuthEmulatorTest, AnUnreadableCredentialIsRefused) {
  FirebaseAuth auth(http, settings, clock);
  AuthResult r = SignIn(auth, IdpCredential::Google("not-a-token"));
  EXPECT_EQ(r.outcome, AuthResult::Outcome::Faulted);
  EXPECT_EQ(r.error.rfind("status 400: INVALID_IDP_RESPONSE", 0), 0u) << r.error;
  EXPECT_FALSE(auth.IsSignedIn());
  EXPECT_EQ(Token(auth), "");
}

}  // namespace
}  // namespace vellaby::test
