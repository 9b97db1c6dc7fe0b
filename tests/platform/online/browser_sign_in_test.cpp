/*
 * Runs the desktop browser sign-in end to end on loopback, with the test playing both the browser
 * and the OAuth server. A provider hands its authorisation URL to an opener; the opener notes the
 * redirect URI and PKCE challenge and starts a thread that calls the redirect. The provider then
 * trades the code at the fixture's token endpoint, which compares it with those notes. Results
 * come back through the main thread queue, so a test has to pump it to see them. The last tests
 * exercise the redirect listener and the PKCE and token helpers alone.
 */
#include "platform/online/browser_sign_in.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <map>
#include <mutex>

#include "online_fixture.h"
#include "platform/core/log.h"
#include "platform/online/loopback_redirect.h"
#include "platform/online/oauth.h"

namespace vellaby::test {
namespace {

/// A keyring in memory, shared with the test so it can look inside.
struct MemoryKeyring final : SecretStore {
  // Kept apart from the store because the provider takes ownership of the store, while the test
  // still needs to fill and read the secrets. The mutex is needed because the provider uses the
  // keyring off the frame thread.
  struct Shelf {
    std::mutex mutex;
    std::map<std::string, std::string> secrets;
  };
  explicit MemoryKeyring(std::shared_ptr<Shelf> s) : shelf(std::move(s)) {}
  std::string_view Name() const override { return "memory"; }
  // Storing cannot be refused here, so the error text is left untouched. A second secret for the
  // same account replaces the first.
  bool Store(const std::string& account, const std::string& secret, std::string*) override {
    std::lock_guard lock(shelf->mutex);
    shelf->secrets[account] = secret;
    return true;
  }
  std::optional<std::string> Lookup(const std::string& account) override {
    std::lock_guard lock(shelf->mutex);
    auto it = shelf->secrets.find(account);
    if (it == shelf->secrets.end()) return std::nullopt;
    return it->second;
  }
  void Clear(const std::string& account) override {
    std::lock_guard lock(shelf->mutex);
    shelf->secrets.erase(account);
  }
  std::shared_ptr<Shelf> shelf;
};

// Builds the three dot-separated parts of a JWT. The last part is only the encoded word
// "signature", so such a token is good for reading claims and would not pass a signature check.
std::string FakeIdToken(const Json& claims) {
  return Base64Url(R"({"alg":"RS256","typ":"JWT"})") + "." + Base64Url(claims.dump()) + "." + Base64Url("signature");
}

// The OAuth side: an authorisation step the test plays as the browser, and a token endpoint
// that checks the code, the PKCE verifier against the challenge the browser was shown, and the
// redirect URI, as an authorisation server does.
class BrowserSignInTest : public ::testing::Test {
 protected:
  // The endpoint is registered before the server starts, and the settings are complete before a
  // test body can create a provider from them.
  BrowserSignInTest() {
    oauth.server().Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
      // Recorded before any check, so TokenRequests() counts refused requests too.
      oauth.Record(req);
      auto p = [&](const char* k) { return req.get_param_value(k); };
      auto refuse = [&](const char* error) {
        res.status = 400;
        res.set_content(Json{{"error", error}}.dump(), "application/json");
      };
      // The client is checked first, whatever the grant, so wrong credentials give invalid_client
      // even with a good code.
      if (p("client_id") != "vellaby-desktop" || p("client_secret") != "not-so-secret") return refuse("invalid_client");
      Json reply = {{"access_token", "access-1"}, {"expires_in", 3599}, {"token_type", "Bearer"},
                    {"id_token", FakeIdToken({{"sub", "1076915035"}, {"name", "Robin Archer"}})}};
      if (p("grant_type") == "authorization_code") {
        // The handler runs on a server thread, while the values it compares were written by the
        // opener.
        std::lock_guard lock(mutex);
        // The verifier is hashed again and must give the challenge from the authorisation URL. A
        // wrong code, redirect URI or verifier ends in the same invalid_grant.
        if (p("code") != issuedCode || p("redirect_uri") != shownRedirect ||
            Pkce::ChallengeFor(p("code_verifier")) != shownChallenge)
          return refuse("invalid_grant");
        // Only the code exchange hands out a refresh token. A reply to a refresh carries none, so
        // the provider has to go on with the one it has.
        reply["refresh_token"] = "refresh-1";
      } else if (p("grant_type") == "refresh_token") {
        if (p("refresh_token") != "refresh-1") return refuse("invalid_grant");
      } else {
        return refuse("unsupported_grant_type");
      }
      res.set_content(reply.dump(), "application/json");
    });
    oauth.Start();
    settings.clientId = "vellaby-desktop";
    settings.clientSecret = "not-so-secret";
    settings.authorizationUrl = oauth.url() + "/authorize";
    settings.tokenUrl = oauth.url() + "/token";
    // Shorter than the 30 seconds SignIn() pumps, so a redirect that never comes can be reported
    // before the test gives up.
    settings.waitSeconds = 20;
  }
  ~BrowserSignInTest() override {
    // The threads use the mutex and pageStatuses, so they must end before the members go.
    // Destroying a thread that was not joined would also terminate the process.
    for (auto& t : browsers) t.join();
  }

  /// The browser: reads the authorisation URL, then comes back to the redirect URI with
  /// `query` (or with a code and the state it was given when `query` is empty).
  BrowserSignIn::UrlOpener Browser(std::string query = {}, bool intruderFirst = false) {
    // Query and flag are captured by value because the opener is called after Browser() has
    // returned.
    return [this, query, intruderFirst](const std::string& url) {
      ++opened;
      size_t q = url.find('?');
      auto params = LoopbackRedirect::ParseQuery(url.substr(q + 1));
      {
        // Stored before the browser thread starts, so the token endpoint finds them in place when
        // the code arrives. The lock ends with this block.
        std::lock_guard lock(mutex);
        shownUrl = url.substr(0, q);
        shownParams = params;
        shownRedirect = params["redirect_uri"];
        shownChallenge = params["code_challenge"];
      }
      std::string back = query.empty() ? "code=" + issuedCode + "&state=" + HttpClient::Escape(params["state"]) : query;
      // The 7 is the length of "{state}". A test cannot know the state beforehand, so it writes
      // this mark and the real value goes in here: "error=access_denied&state={state}" comes back
      // with the state of this very sign-in.
      if (back.find("{state}") != std::string::npos)
        back.replace(back.find("{state}"), 7, HttpClient::Escape(params["state"]));
      std::string redirect = params["redirect_uri"];
      // The redirect comes from a thread of its own so that the opener can return at once, as
      // starting a real browser does. The strings are copied because the opener's locals are gone
      // by then.
      browsers.emplace_back([this, redirect, back, intruderFirst] {
        httplib::Client client(redirect);
        client.Get("/favicon.ico");  // browsers ask for this too; it must not end the sign-in
        // The forged redirect goes out first and its status is stored first, so the order in
        // pageStatuses tells the two answers apart.
        if (intruderFirst)
          if (auto r = client.Get("/?code=stolen&state=guessed")) {
            std::lock_guard lock(mutex);
            pageStatuses.push_back(r->status);
          }
        if (auto r = client.Get("/?" + back)) {
          std::lock_guard lock(mutex);
          pageStatuses.push_back(r->status);
        }
      });
      // Says only that the browser was opened; the redirect may not have been made yet.
      return true;
    };
  }

  // Each provider gets a new store on the same shelf, so what a test puts on the shelf beforehand
  // is what the provider finds. With keyring false nothing can be kept.
  std::unique_ptr<BrowserSignIn> Provider(BrowserSignIn::UrlOpener opener, bool keyring = true) {
    std::unique_ptr<SecretStore> store;
    if (keyring) store = std::make_unique<MemoryKeyring>(shelf);
    else store = std::make_unique<NoKeyring>();
    return std::make_unique<BrowserSignIn>(http, settings, std::move(store), std::move(opener));
  }

  // Starts a sign-in and pumps the queue until its callback has run. False can mean a refusal or a
  // timeout, but a timeout also records a test failure.
  bool SignIn(GameServices& games, bool manually) {
    std::optional<bool> result;
    auto done = [&](bool ok) { result = ok; };
    if (manually) games.ManuallyAuthenticate(done);
    else games.Authenticate(done);
    EXPECT_TRUE(PumpUntil(queue, [&] { return result.has_value(); }, 30));
    return result.value_or(false);
  }
  std::optional<std::string> Kept() {
    // The keyring is written off the frame thread; give it a moment.
    PumpUntil(queue, [&] { std::lock_guard l(shelf->mutex); return !shelf->secrets.empty(); }, 2);
    std::lock_guard lock(shelf->mutex);
    auto it = shelf->secrets.find("google");
    return it == shelf->secrets.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  int TokenRequests() { return static_cast<int>(oauth.Requests().size()); }

  LogCapture log;
  LocalServer oauth;
  MainThreadQueue queue;
  // Holds a reference to queue, so it is declared after it and destroyed before it.
  HttpClient http{queue};
  OnlineSettings::BrowserSignIn settings;
  std::shared_ptr<MemoryKeyring::Shelf> shelf = std::make_shared<MemoryKeyring::Shelf>();
  // Guards the shown values and pageStatuses, which the test, the browser threads and the token
  // endpoint share.
  std::mutex mutex;
  std::string issuedCode = "code-from-the-browser";
  std::string shownUrl, shownRedirect, shownChallenge;
  std::map<std::string, std::string> shownParams;
  std::vector<int> pageStatuses;
  std::vector<std::thread> browsers;
  int opened = 0;
};

TEST_F(BrowserSignInTest, SignsInThroughTheBrowserAndKeepsTheRefreshTokenInTheKeyring) {
  auto games = Provider(Browser());
  EXPECT_FALSE(games->IsAuthenticated());
  ASSERT_TRUE(SignIn(*games, true));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shownUrl, settings.authorizationUrl);
  EXPECT_EQ(shownParams["response_type"], "code");
  EXPECT_EQ(shownParams["client_id"], "vellaby-desktop");
  EXPECT_EQ(shownParams["code_challenge_method"], "S256");
  EXPECT_EQ(shownParams["scope"], "openid email profile");
  // 22 characters is the length of 16 bytes in unpadded base64url: 128 bits at 6 per character,
  // rounded up.
  EXPECT_EQ(shownParams["state"].size(), 22u);
  EXPECT_EQ(shownRedirect.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_TRUE(games->IsAuthenticated());
  EXPECT_EQ(games->UserId(), "1076915035");
  EXPECT_EQ(games->DisplayName(), "Robin Archer");
  IdpCredential credential = games->FirebaseCredential(games->ServerAuthCode());
  EXPECT_EQ(credential.providerId, "google.com");
  EXPECT_EQ(credential.postBody.find("id_token=" + HttpClient::Escape(games->ServerAuthCode())), 0u);
  EXPECT_EQ(Kept(), "refresh-1");
  std::lock_guard lock(mutex);
  // A single 200 for the real redirect. The answer to the favicon request is not stored by
  // Browser().
  EXPECT_EQ(pageStatuses, std::vector<int>{200});
  // Neither tokens, the code nor the player's id may reach the log.
  for (const char* secret : {"refresh-1", "code-from-the-browser", "access-1", "1076915035"})
    EXPECT_FALSE(log.Contains(secret)) << secret;
}

TEST_F(BrowserSignInTest, StartUpSignsInSilentlyWithTheKeptToken) {
  // No lock is needed yet: the provider that shares the shelf is created on the next line.
  shelf->secrets["google"] = "refresh-1";
  auto games = Provider(Browser());
  ASSERT_TRUE(SignIn(*games, false));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(games->UserId(), "1076915035");
  // An ASSERT, because the next line indexes the first request.
  ASSERT_EQ(TokenRequests(), 1);
  EXPECT_EQ(oauth.Requests()[0].Param("grant_type"), "refresh_token");
}

TEST_F(BrowserSignInTest, StartUpWithoutAKeptTokenFailsQuietlyAndOpensNoBrowser) {
  auto games = Provider(Browser());
  EXPECT_FALSE(SignIn(*games, false));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(TokenRequests(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// The endpoint takes only "refresh-1", so the kept "revoked" is answered with invalid_grant and
// the provider must drop it from the keyring.
TEST_F(BrowserSignInTest, ARefusedKeptTokenIsForgotten) {
  shelf->secrets["google"] = "revoked";
  auto games = Provider(Browser());
  EXPECT_FALSE(SignIn(*games, false));
  EXPECT_FALSE(games->IsAuthenticated());
  // The keyring is cleared off the frame thread, so the test polls for it instead of looking once.
  ASSERT_TRUE(PumpUntil(queue, [&] { std::lock_guard l(shelf->mutex); return shelf->secrets.empty(); }));
  EXPECT_EQ(log.Count("the kept sign-in was refused and is forgotten"), 1);
  EXPECT_FALSE(log.Contains("revoked"));
}

TEST_F(BrowserSignInTest, APlayerWhoDeclinesInTheBrowserIsNotSignedIn) {
  // The refusal carries the right state; with another one it would be turned away like a
  // stranger's redirect. No code arrives, so the token endpoint must not be asked.
  auto games = Provider(Browser("error=access_denied&state={state}"));
  EXPECT_FALSE(SignIn(*games, true));
  EXPECT_EQ(TokenRequests(), 0);
  EXPECT_EQ(log.Count("browser sign-in: not signed in (access_denied)"), 1);
}

// Something else on the machine that guesses the port must not end or steer the sign-in.
TEST_F(BrowserSignInTest, ARedirectWithAnotherStateIsTurnedAwayAndTheRealOneStillCounts) {
  auto games = Provider(Browser({}, /*intruderFirst=*/true));
  ASSERT_TRUE(SignIn(*games, true));
  EXPECT_EQ(games->UserId(), "1076915035");
  std::lock_guard lock(mutex);
  // The guessed state gets a 400 and the listener keeps waiting, so the real redirect after it
  // still gets its 200.
  EXPECT_EQ(pageStatuses, (std::vector<int>{400, 200}));
}

TEST_F(BrowserSignInTest, OffUntilAClientIdIsConfigured) {
  // Cleared before Provider() hands the settings over. Both ways of signing in must then report
  // false without opening a browser or sending a request.
  settings.clientId.clear();
  auto games = Provider(Browser());
  EXPECT_FALSE(games->enabled());
  EXPECT_FALSE(SignIn(*games, true));
  EXPECT_FALSE(SignIn(*games, false));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(TokenRequests(), 0);
}

TEST_F(BrowserSignInTest, WithoutAKeyringTheSignInWorksButIsNotKept) {
  auto games = Provider(Browser(), /*keyring=*/false);
  ASSERT_TRUE(SignIn(*games, true));
  EXPECT_TRUE(games->IsAuthenticated());
  // The sign-in succeeds before the attempt to store the token has been reported, so the message
  // is waited for. The words in brackets are the store's own reason.
  EXPECT_TRUE(PumpUntil(queue, [&] { return log.Contains("not kept for next time (no keyring: not kept)"); }));
}

// A run without a window (no video) never opens a browser: the address waits in the state dump.
TEST_F(BrowserSignInTest, WithoutAWindowNoBrowserIsOpenedAndTheAddressIsInTheDump) {
  // A precondition rather than a result: with video initialised the provider could open a real
  // browser on the machine running the test.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the test process has no window";
  // The empty opener leaves the provider to its own way of opening the address, which is what this
  // test is about.
  auto provider = Provider({});
  provider->ManuallyAuthenticate([](bool) {});
  const std::string url = provider->PendingSignInUrl();
  EXPECT_EQ(url.rfind(settings.authorizationUrl, 0), 0u) << url;
  EXPECT_NE(url.find("code_challenge="), std::string::npos);
  EXPECT_TRUE(log.Contains("no browser is opened"));
  provider.reset();
}

TEST_F(BrowserSignInTest, ABrowserThatCannotBeOpenedEndsTheSignIn) {
  // An opener that returns false must end the sign-in through the callback, and leave no wait for
  // a redirect behind.
  auto games = Provider([](const std::string&) { return false; });
  EXPECT_FALSE(SignIn(*games, true));
  EXPECT_FALSE(games->waitingForBrowser());
  EXPECT_EQ(log.Count("the browser could not be opened"), 1);
}

TEST_F(BrowserSignInTest, AProviderGoneWhileTheBrowserIsOpenCallsNobody) {
  // Declared outside the block because the callback refers to it and could still run after the
  // provider is gone.
  int calls = 0;
  {
    auto games = Provider([&](const std::string&) { return true; });  // the player never comes back
    games->ManuallyAuthenticate([&](bool) { ++calls; });
    EXPECT_TRUE(games->waitingForBrowser());
  }
  // Runs whatever the destroyed provider may have left in the queue. A late callback would show up
  // in calls.
  queue.Drain();
  EXPECT_EQ(calls, 0);
}

/// A connection to the redirect listener on `family`'s loopback; -1 when there is none.
int ConnectLoopback(int family, int port) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int rc;
  if (family == AF_INET) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  } else {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(static_cast<uint16_t>(port));
    rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  // The caller gets a descriptor to close only on success, so a failed connect closes its own
  // here.
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Stray connections that say nothing, or half a request, do not hold up the browser's redirect,
// which may come over IPv4 or (where the machine has it) IPv6.
TEST(LoopbackRedirectListener, IdleConnectionsDoNotDelayTheRedirect) {
  for (int family : {AF_INET, AF_INET6}) {
    SCOPED_TRACE(family == AF_INET ? "IPv4" : "IPv6");
    LoopbackRedirect redirect;
    std::string why;
    ASSERT_TRUE(redirect.Open(&why)) << why;
    std::vector<int> strays;
    // The strays use IPv4 in both rounds; only the real connection changes family. Two of them
    // stay silent and strays[1] sends half a request.
    for (int i = 0; i < 3; ++i) strays.push_back(ConnectLoopback(AF_INET, redirect.port()));
    ASSERT_GE(strays[0], 0);
    // No line end follows, so the listener cannot take this as a complete request.
    const std::string half = "GET /?code=x";
    ASSERT_EQ(::send(strays[1], half.data(), half.size(), MSG_NOSIGNAL), static_cast<ssize_t>(half.size()));
    int real = ConnectLoopback(family, redirect.port());
    if (real < 0) {
      // GTEST_SKIP returns from the test, so the strays must be closed before it.
      for (int fd : strays) ::close(fd);
      GTEST_SKIP() << "no loopback for this family here";
    }
    std::atomic<bool> cancel{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread browser([real] {
      // The pause gives Wait() time to start, so that the request most likely arrives while it is
      // already waiting among idle connections.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const std::string req = "GET /?code=abc&state=s1 HTTP/1.1\r\nHost: x\r\n\r\n";
      (void)::send(real, req.data(), req.size(), MSG_NOSIGNAL);
    });
    LoopbackRedirect::Result r = redirect.Wait(10, "s1", cancel);
    browser.join();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.params["code"], "abc");
    // Far below the 10 seconds given to Wait(), yet well above the 50 ms pause. Serving the strays
    // one after another until each timed out would exceed it.
    EXPECT_LT(took, 2.0) << "the idle connections held the redirect up";
    ::close(real);
    for (int fd : strays) ::close(fd);
  }
}

TEST(OAuthPieces, PkceMatchesTheStandardsExampleAndIsFreshEachTime) {
  // The worked example of RFC 7636, appendix B.
  EXPECT_EQ(Pkce::ChallengeFor("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  Pkce a = Pkce::Make(), b = Pkce::Make();
  // 43 characters is 32 bytes in unpadded base64url: 256 bits at 6 per character, rounded up.
  EXPECT_EQ(a.verifier.size(), 43u);
  EXPECT_NE(a.verifier, b.verifier);
  EXPECT_EQ(a.challenge, Pkce::ChallengeFor(a.verifier));
  // Lengths 0, 1, 2 and 5 cover an empty input and incomplete groups of three. The last needs its
  // explicit length because it ends in a zero byte, where a plain literal would be cut to 4.
  for (std::string bytes : {std::string(""), std::string("f"), std::string("fo"), std::string("foo\xff\x00", 5)})
    EXPECT_EQ(FromBase64Url(Base64Url(bytes)), bytes);
  // Plus and slash belong to ordinary base64; the URL alphabet has minus and underscore in their
  // place, so this is refused as a whole.
  EXPECT_EQ(FromBase64Url("a+b/"), std::nullopt);
  auto claims = JwtClaims(FakeIdToken({{"sub", "42"}}));
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["sub"], "42");
  // Text without the three parts of a token gives no claims, and neither call may throw.
  EXPECT_EQ(JwtClaims("not.a-token"), std::nullopt);
  EXPECT_EQ(JwtClaims("only-one-part"), std::nullopt);
}

}  // namespace
}  // namespace vellaby::test
