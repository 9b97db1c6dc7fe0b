/*
 * Runs FirebaseAuth against a loopback server that speaks the account endpoints, and checks
 * sign-in, token hand-out, refresh and forced sign-out. The server answers on its own thread,
 * while the client's callbacks reach a test through the queue that PumpUntil drains, so results
 * are read after a pump. The fixture's clock is a number the tests advance by hand, which brings a
 * token near its end without waiting. Tokens carry a counter, so a test can tell which refresh
 * produced the one it holds. The server has to be started before its address goes into the
 * settings, because the port is picked then.
 */
#include "platform/online/firebase_auth.h"

#include <gtest/gtest.h>

#include <chrono>

#include "online_fixture.h"
#include "platform/core/log.h"
#include "platform/online/reply_json.h"

namespace vellaby::test {
namespace {

// A local server that keeps the documented REST contract of the account endpoints: signInWithIdp
// takes a JSON body with the provider's fields in postBody, and the secure-token endpoint a form
// with the refresh token. It answers with the documented members.
class AuthServer {
 public:
  explicit AuthServer(bool emulatorForm) : emulator_(emulatorForm) {}

  // Adds both routes before the listening thread starts, as LocalServer requires; the paths are
  // fixed here from the form given to the constructor.
  void Start() {
    server.server().Post(SignInPath(), [this](const httplib::Request& req, httplib::Response& res) {
      // Recorded before any check, so refused requests count in Requests() too.
      server.Record(req);
      auto body = ParseReplyJson(req.body);
      if (req.get_param_value("key") != "test-key") return Error(res, 400, "API key not valid. Please pass a valid API key.");
      // A missing member reads as null and fails its type test, so absent and mistyped fields are
      // refused alike; the boolean test has to come before get, which throws on another type.
      if (!body || !(*body)["returnSecureToken"].is_boolean() || !(*body)["returnSecureToken"].get<bool>() ||
          !(*body)["postBody"].is_string() || !(*body)["requestUri"].is_string())
        return Error(res, 400, "INVALID_REQUEST");
      // postBody is a URL-encoded form held in a JSON string, so it needs a second parse after the
      // JSON one. An absent field reads as empty and matches neither provider.
      httplib::Params fields;
      httplib::detail::parse_query_text((*body)["postBody"].get<std::string>(), fields);
      auto field = [&](const char* k) { return fields.count(k) ? fields.find(k)->second : ""; };
      // Provider and credential have to match as a pair: a good Google token sent under the Play
      // Games provider is refused.
      bool google = field("providerId") == "google.com" && field("id_token") == "good-google-id";
      bool games = field("providerId") == "playgames.google.com" && field("serverAuthCode") == "good-code";
      if (!google && !games) return Error(res, 400, "INVALID_IDP_RESPONSE : the credential was refused");
      // Both providers get the same account. expiresIn is text, not a number, and it is what the
      // refresh tests count against, since the "exp" claim inside the token lies far beyond the
      // fake clock.
      res.set_content(Json{{"federatedId", "https://accounts.google.com/1234"},
                           {"providerId", field("providerId")},
                           {"localId", "fb-user-7"},
                           {"email", "player@example.invalid"},
                           {"displayName", "Robin"},
                           {"idToken", IdTokenFor("id-token-1")},
                           {"refreshToken", "refresh-1"},
                           {"expiresIn", "3600"}}
                          .dump(),
                      "application/json");
    });
    // The parameters come from the form body and the query alike, so the key in the address is
    // recorded beside the refresh token.
    server.server().Post(RefreshPath(), [this](const httplib::Request& req, httplib::Response& res) {
      server.Record(req);
      std::string given = req.get_param_value("refresh_token");
      // With refuseRefresh set, the test's own status and message are sent; a malformed request
      // gets a plain 400 TOKEN_EXPIRED.
      if (req.get_param_value("grant_type") != "refresh_token" || given.rfind("refresh-", 0) != 0 || refuseRefresh)
        return Error(res, refuseRefresh ? refuseStatus : 400, refuseRefresh ? refuseMessage : "TOKEN_EXPIRED");
      // Skips the 8 characters of "refresh-" and counts up: "refresh-1" is answered with
      // "refresh-2" and the ID token labelled "id-token-2".
      int n = std::stoi(given.substr(8)) + 1;
      // The members here are spelled with underscores (expires_in), where the sign-in answer uses
      // capitals (expiresIn), so the client has to read both spellings.
      res.set_content(Json{{"expires_in", "3600"},
                           {"token_type", "Bearer"},
                           {"refresh_token", "refresh-" + std::to_string(n)},
                           {"id_token", IdTokenFor("id-token-" + std::to_string(n))},
                           {"user_id", "fb-user-7"}}
                          .dump(),
                      "application/json");
    });
    server.Start();
  }

  // The emulator serves both services from one address and tells them apart by the service's host
  // name at the front of the path; the hosted form has just the version there.
  std::string SignInPath() const { return std::string(emulator_ ? "/identitytoolkit.googleapis.com/v1" : "/v1") + "/accounts:signInWithIdp"; }
  std::string RefreshPath() const { return std::string(emulator_ ? "/securetoken.googleapis.com/v1" : "/v1") + "/token"; }

  // Nests the message under "error", where the client finds the text it reports. Returning nothing
  // lets a handler leave with "return Error(...)".
  static void Error(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(Json{{"error", {{"code", status}, {"message", message}}}}.dump(), "application/json");
  }

  LocalServer server;
  // The handlers read these three on the server's thread without a lock, so change them while no
  // request is under way.
  bool refuseRefresh = false;
  int refuseStatus = 400;
  std::string refuseMessage = "TOKEN_EXPIRED";

 private:
  bool emulator_;
};

class FirebaseAuthTest : public ::testing::Test {
 protected:
  // The peer starts first because url() contains the port, which is unknown until then. The
  // settings are complete before a test builds its FirebaseAuth from them.
  FirebaseAuthTest() : peer(false) {
    peer.Start();
    settings.apiKey = "test-key";
    settings.identityToolkitUrl = peer.server.url() + "/v1";
    settings.secureTokenUrl = peer.server.url() + "/v1";
  }

  // Turns the callback into a return value by pumping the queue. If no answer comes within
  // PumpUntil's ten seconds, the test is marked failed and a default result is returned.
  AuthResult SignIn(FirebaseAuth& auth, const IdpCredential& credential) {
    std::optional<AuthResult> result;
    auth.SignInWithCredential(credential, [&](const AuthResult& r) { result = r; });
    EXPECT_TRUE(PumpUntil(queue, [&] { return result.has_value(); }));
    return result.value_or(AuthResult{});
  }
  // "(none)" means the callback never ran, which keeps it apart from the empty string the client
  // hands out when it has no usable token.
  std::string Token(FirebaseAuth& auth) {
    std::optional<std::string> token;
    auth.WithIdToken([&](const std::string& t) { token = t; });
    EXPECT_TRUE(PumpUntil(queue, [&] { return token.has_value(); }));
    return token.value_or("(none)");
  }
  // Counts the requests that reached the refresh path, refused ones included.
  int Refreshes() {
    int n = 0;
    for (auto& r : peer.server.Requests()) n += r.path == peer.RefreshPath();
    return n;
  }

  LogCapture log;
  AuthServer peer;
  // Declared ahead of http, which is built on it and therefore destroyed first.
  MainThreadQueue queue;
  HttpClient http{queue};
  OnlineSettings::Auth settings;
  double now = 500;
  // Reads the member at each call, so adding to now moves time for a FirebaseAuth that already
  // exists.
  FirebaseAuth::Clock clock = [this] { return now; };
};

TEST_F(FirebaseAuthTest, SignsInWithAGoogleOrPlayGamesCredential) {
  for (const IdpCredential& credential : {IdpCredential::Google("good-google-id"), IdpCredential::PlayGames("good-code")}) {
    FirebaseAuth auth(http, settings, clock);
    AuthResult r = SignIn(auth, credential);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.user.userId, "fb-user-7");
    EXPECT_EQ(r.user.displayName, "Robin");
    // Fatal, because CurrentUser() is dereferenced on the next line.
    ASSERT_TRUE(auth.IsSignedIn());
    EXPECT_EQ(auth.CurrentUser()->userId, "fb-user-7");
    EXPECT_EQ(Token(auth), IdTokenFor("id-token-1"));
  }
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(FirebaseAuthTest, ARefusedCredentialFaultsWithTheServersWord) {
  FirebaseAuth auth(http, settings, clock);
  AuthResult r = SignIn(auth, IdpCredential::Google("forged"));
  EXPECT_EQ(r.outcome, AuthResult::Outcome::Faulted);
  EXPECT_EQ(r.error, "status 400: INVALID_IDP_RESPONSE : the credential was refused");
  EXPECT_FALSE(auth.IsSignedIn());
  // With nobody signed in the callback still runs, with an empty token, so a waiting caller is not
  // left hanging.
  EXPECT_EQ(Token(auth), "");
  EXPECT_FALSE(log.Contains("forged"));
}

TEST_F(FirebaseAuthTest, WithoutAnApiKeyNothingIsSent) {
  // Cleared before the FirebaseAuth is built from the settings.
  settings.apiKey.clear();
  FirebaseAuth auth(http, settings, clock);
  AuthResult r = SignIn(auth, IdpCredential::Google("good-google-id"));
  EXPECT_EQ(r.outcome, AuthResult::Outcome::Faulted);
  EXPECT_EQ(r.error, "no API key is configured");
  EXPECT_TRUE(peer.server.Requests().empty());
}

TEST_F(FirebaseAuthTest, ASecondSignInCancelsTheFirst) {
  FirebaseAuth auth(http, settings, clock);
  std::optional<AuthResult> first, second;
  auth.SignInWithCredential(IdpCredential::Google("good-google-id"), [&](const AuthResult& r) { first = r; });
  auth.SignInWithCredential(IdpCredential::PlayGames("good-code"), [&](const AuthResult& r) { second = r; });
  // Waits for the transfers to end as well as for both callbacks: the first one's cancellation may
  // be reported while its request is still open.
  ASSERT_TRUE(PumpUntil(queue, [&] { return first && second && http.InFlight() == 0; }));
  EXPECT_EQ(first->outcome, AuthResult::Outcome::Canceled);
  EXPECT_TRUE(second->ok());
}

// The token is used as it is until it nears its end, then refreshed once for every waiting use,
// and the refresh token the endpoint hands back is the one the next refresh sends.
TEST_F(FirebaseAuthTest, RefreshesTheIdTokenBeforeItRunsOut) {
  FirebaseAuth auth(http, settings, clock);
  ASSERT_TRUE(SignIn(auth, IdpCredential::Google("good-google-id")).ok());
  // 3000 of the 3600 seconds are used and 600 remain, so the token is handed out without a
  // refresh.
  now += 3000;
  EXPECT_EQ(Token(auth), IdTokenFor("id-token-1"));
  EXPECT_EQ(Refreshes(), 0);
  now += 400;  // 200 s left: inside the margin
  std::vector<std::string> got;
  // Nothing is pumped between the three calls, so they all wait on the same refresh.
  for (int i = 0; i < 3; ++i) auth.WithIdToken([&](const std::string& t) { got.push_back(t); });
  ASSERT_TRUE(PumpUntil(queue, [&] { return got.size() == 3; }));
  EXPECT_EQ(got, (std::vector<std::string>{IdTokenFor("id-token-2"), IdTokenFor("id-token-2"), IdTokenFor("id-token-2")}));
  EXPECT_EQ(Refreshes(), 1);
  // The second token was issued at 3900 and runs to 7500; at 7400 it has 100 seconds left, so
  // another refresh is due.
  now += 3500;
  EXPECT_EQ(Token(auth), IdTokenFor("id-token-3"));
  auto requests = peer.server.Requests();
  // Fatal, so that the last request looked at below is known to be the second refresh.
  ASSERT_EQ(Refreshes(), 2);
  EXPECT_EQ(requests.back().Param("refresh_token"), "refresh-2");
  EXPECT_EQ(requests.back().Param("key"), "test-key");
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(FirebaseAuthTest, ARefusedRefreshSignsOut) {
  FirebaseAuth auth(http, settings, clock);
  ASSERT_TRUE(SignIn(auth, IdpCredential::Google("good-google-id")).ok());
  peer.refuseRefresh = true;
  // Ten seconds remain, so the next use has to refresh and meets the refusal.
  now += 3590;
  EXPECT_EQ(Token(auth), "");
  EXPECT_FALSE(auth.IsSignedIn());
  EXPECT_EQ(log.Count("the session ended (TOKEN_EXPIRED)"), 1) << "the server's word is in the log";
  EXPECT_FALSE(log.Contains("refresh-1"));
}

// Only a refresh token the server calls invalid or revoked ends the session: any other refusal
// leaves the player signed in for the next try. The listener hears each forced sign-out once.
TEST_F(FirebaseAuthTest, OnlyAnInvalidOrRevokedRefreshTokenSignsOut) {
  struct Case {
    int status;
    const char* message;
    bool signsOut;
  };
  // The three messages that end the session come with status 400; the rate limit, the bad key and
  // the outage must leave it standing.
  const std::vector<Case> cases = {
      {400, "TOKEN_EXPIRED", true},          {400, "INVALID_REFRESH_TOKEN", true},
      {400, "USER_DISABLED", true},          {429, "TOO_MANY_ATTEMPTS_TRY_LATER", false},
      {403, "API key not valid", false},     {503, "UNAVAILABLE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FirebaseAuth auth(http, settings, clock);
    int heard = 0;
    auth.SetSignedOutListener([&](const std::string& why) {
      ++heard;
      EXPECT_EQ(why, c.message);
    });
    ASSERT_TRUE(SignIn(auth, IdpCredential::Google("good-google-id")).ok());
    peer.refuseStatus = c.status;
    peer.refuseMessage = c.message;
    peer.refuseRefresh = true;
    // The clock keeps growing from case to case, but each sign-in starts a fresh 3600 seconds, so
    // ten remain here every time.
    now += 3590;
    // The waiting use gets an empty token even where the session survives.
    EXPECT_EQ(Token(auth), "");
    EXPECT_EQ(auth.IsSignedIn(), !c.signsOut);
    EXPECT_EQ(heard, c.signsOut ? 1 : 0);
    EXPECT_TRUE(log.Contains(c.message)) << "the server's message is logged";
    peer.refuseRefresh = false;
  }
}

// An ID token is taken only for this project, from its issuer, and while it has not run out.
TEST(FirebaseIdToken, AudienceIssuerAndExpiryAreChecked) {
  struct Case {
    const char* what;
    std::string token;
    bool ok;
  };
  // The time passed below is 1000, so an expiry of 2000 holds and 999 has run out. IdTokenFor
  // writes both audience and issuer from the project, so the second row differs in both.
  const std::vector<Case> cases = {
      {"this project's", IdTokenFor("t", "u1", 2000, "vellaby-test"), true},
      {"another project's", IdTokenFor("t", "u1", 2000, "someone-else"), false},
      {"one that ran out", IdTokenFor("t", "u1", 999, "vellaby-test"), false},
      {"no token at all", "id-token-1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FirebaseAuth::CheckIdToken(c.token, "vellaby-test", 1000, nullptr), c.ok) << c.what;
  EXPECT_TRUE(FirebaseAuth::CheckIdToken(IdTokenFor("t", "u1", 2000, "someone-else"), "", 1000, nullptr))
      << "no project configured: expiry only";
}

// Expiry runs on the wall clock: a token taken before a long suspend counts as run out after
// it, where a steady clock would have stood still.
TEST_F(FirebaseAuthTest, TheDefaultClockIsTheWallClock) {
  // No clock is passed, so the client uses its own default.
  FirebaseAuth auth(http, settings);
  ASSERT_TRUE(SignIn(auth, IdpCredential::Google("good-google-id")).ok());
  const double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // A token whose "exp" lies an hour behind the wall clock is refused, whatever the uptime.
  EXPECT_FALSE(FirebaseAuth::CheckIdToken(IdTokenFor("t", "u1", wall - 3600), "", wall, nullptr));
  EXPECT_EQ(Token(auth), IdTokenFor("id-token-1")) << "a fresh token is used as it is";
}

TEST(FirebaseAuthEmulator, TheEmulatorHostTakesTheEmulatorsForm) {
  LogCapture log;
  AuthServer peer(true);
  peer.Start();
  MainThreadQueue queue;
  HttpClient http(queue);
  OnlineSettings::Auth settings;
  settings.apiKey = "test-key";
  settings.emulatorHost = "127.0.0.1:" + std::to_string(peer.server.port());
  double now = 0;
  FirebaseAuth auth(http, settings, [&] { return now; });
  // The scheme is plain http and the service's name leads the path, which is the route the peer
  // was told to serve.
  EXPECT_EQ(auth.SignInUrl(), "http://" + settings.emulatorHost +
                                  "/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp?key=test-key");
  std::optional<AuthResult> r;
  auth.SignInWithCredential(IdpCredential::Google("good-google-id"), [&](const AuthResult& a) { r = a; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return r.has_value(); }));
  ASSERT_TRUE(r->ok()) << r->error;
  // 100 seconds remain, so the next use refreshes. Getting "id-token-2" shows that the refresh
  // address takes the emulator's form too.
  now = 3500;
  std::optional<std::string> token;
  auth.WithIdToken([&](const std::string& t) { token = t; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return token.has_value(); }));
  EXPECT_EQ(*token, IdTokenFor("id-token-2"));
}

TEST(FirebaseAuthEmulator, ARemoteEmulatorHostIsRefused) {
  LogCapture log;
  MainThreadQueue queue;
  HttpClient http(queue);
  OnlineSettings::Auth settings;
  settings.apiKey = "k";
  settings.emulatorHost = "auth.example.invalid:9099";
  FirebaseAuth auth(http, settings);
  std::optional<AuthResult> r;
  // The refusal arrives through the queue like any other result, so callers need no separate path
  // for it.
  auth.SignInWithCredential(IdpCredential::Google("x"), [&](const AuthResult& a) { r = a; });
  ASSERT_TRUE(PumpUntil(queue, [&] { return r.has_value(); }));
  EXPECT_EQ(r->error, "the Authentication emulator must be on this machine (a loopback host)");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace vellaby::test
