/*
 * Signs the player in through the system browser with an OAuth code and PKCE, and signs in again
 * later from a refresh token kept in the keyring. Both routes end in Exchange, which posts a form
 * to the token endpoint, and TakeTokens, which fills session_ from the reply. Blocking steps go
 * through OffThread to one worker thread, and their continuations come back on the frame queue,
 * where session_ and waiting_ are changed. The worker runs jobs in the order they were posted,
 * which keeps keyring writes and clears in sequence.
 */
#include "platform/online/browser_sign_in.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/core/log.h"
#include "platform/online/loopback_redirect.h"
#include "platform/online/oauth.h"
#include "platform/online/reply_json.h"

namespace vellaby {
namespace {

constexpr const char* kAccount = "google";

// A missing member, a member that is not a string and a document that is not an object all give an
// empty string, so callers test for empty alone.
std::string TextMember(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j.at(key).is_string()) return {};
  return j.at(key).get<std::string>();
}

/// An OAuth error code from the browser is ours to log, but only as the short code it should be.
std::string ErrorCode(const std::string& text) {
  // Keeps at most 40 characters and replaces whatever is not a letter, digit or underscore, so
  // "access denied\n" is logged as "access?denied?" and cannot break the log line.
  std::string out;
  for (char c : text.substr(0, 40))
    out += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ? c : '?';
  return out;
}

}  // namespace

// Blocking work (the keyring, the wait for the browser) runs here, in order. At shutdown the
// jobs still queued run with `cancel` set, so a refresh token on its way to the keyring still
// gets there while a wait for the browser ends at once.
struct BrowserSignIn::Worker {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stop = false;
  std::atomic<bool> cancel{false};
  // Declared last: members are built in order, and the thread starts using the mutex, queue and
  // flags as soon as it exists.
  std::thread thread;

  Worker() : thread([this] { Run(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    cancel = true;
    wake.notify_all();
    thread.join();
  }
  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex);
      jobs.push_back(std::move(job));
    }
    wake.notify_all();
  }
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stop || !jobs.empty(); });
        // Reached with an empty queue only when stop is set. With stop set and two jobs left, both
        // still run before the thread ends.
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs without the mutex, so the frame thread can post more jobs during a long wait for the
      // browser.
      job();
    }
  }
};

// A null keyring becomes NoKeyring, so later code needs no null check. The opener is copied rather
// than moved because usesDesktop_ still tests the argument.
BrowserSignIn::BrowserSignIn(HttpClient& http, OnlineSettings::BrowserSignIn settings,
                             std::unique_ptr<SecretStore> keyring, UrlOpener opener)
    : GameServices(http.frameQueue()),
      http_(http),
      settings_(std::move(settings)),
      keyring_(keyring ? std::move(keyring) : std::make_unique<NoKeyring>()),
      opener_(opener ? opener : UrlOpener(&BrowserSignIn::OpenWithDesktop)),
      usesDesktop_(!opener),
      worker_(std::make_unique<Worker>()) {}

// Joins the worker while the other members still exist. Continuations posted by the last jobs find
// the owner's watch expired and do nothing.
BrowserSignIn::~BrowserSignIn() { worker_.reset(); }

bool BrowserSignIn::OpenWithDesktop(const std::string& url) {
  // SDL hands the URL to the desktop's handler as one argument; no shell sees it.
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  Log::Warning("browser sign-in: the desktop could not open the browser: {}", SDL_GetError());
  return false;
}

// Runs work on the worker, then posts `then` to the frame queue. The watch is taken here, on the
// calling thread, and checked just before `then` runs, so a continuation may capture `this`; work
// may not rely on it and captures its own copies.
void BrowserSignIn::OffThread(std::function<void()> work, std::function<void()> then) {
  worker_->Post([work = std::move(work), then = std::move(then), watch = owner_.Watch(), &queue = queue_]() mutable {
    work();
    queue.Post([watch, then = std::move(then)] {
      if (!watch.expired() && then) then();
    });
  });
}

void BrowserSignIn::Authenticate(SignedIn done) {
  if (!enabled()) {
    Later([done = std::move(done)] { done(false); });
    return;
  }
  // Shared by the two steps: the worker writes it before the continuation is posted and the frame
  // thread reads it afterwards, so it needs no lock.
  auto kept = std::make_shared<std::optional<std::string>>();
  OffThread([keyring = keyring_, kept] { *kept = keyring->Lookup(kAccount); },
            [this, kept, done = std::move(done)] {
              if (!*kept || (*kept)->empty()) {
                done(false);
                return;
              }
              std::vector<std::pair<std::string, std::string>> form = {{"grant_type", "refresh_token"},
                                                                       {"refresh_token", **kept},
                                                                       {"client_id", settings_.clientId}};
              if (!settings_.clientSecret.empty()) form.emplace_back("client_secret", settings_.clientSecret);
              Exchange(std::move(form), false, done);
            });
}

void BrowserSignIn::ManuallyAuthenticate(SignedIn done) {
  // Moves done out of the enclosing call, so it can be used once; each use returns straight away.
  auto fail = [this, &done](std::string why) {
    if (!why.empty()) Log::Warning("browser sign-in: {}", why);
    Later([done = std::move(done)] { done(false); });
  };
  if (!enabled()) return fail("no OAuth client id is configured");
  // waiting_ is set only after the browser step has succeeded and cleared first thing in the
  // continuation, so a failed start does not block the next try.
  if (waiting_) return fail("a sign-in is already waiting for the browser");
  auto redirect = std::make_shared<LoopbackRedirect>();
  std::string why;
  // The listener must be open before the address is built, because the redirect URI put into that
  // address is asked of it.
  if (!redirect->Open(&why)) return fail(why);

  // Only the challenge goes through the browser; the verifier stays in memory until the token
  // request, where it proves that the code is redeemed by whoever asked for it.
  Pkce pkce = Pkce::Make();
  std::string state = RandomUrlSafe(16);
  if (state.empty() || pkce.verifier.empty()) return fail("no random state could be made");
  std::string redirectUri = redirect->RedirectUri();
  // Keeps a query already in the configured address: one ending in "/auth" gets "?", one ending in
  // "/auth?a=1" gets "&".
  std::string url = settings_.authorizationUrl + (settings_.authorizationUrl.find('?') == std::string::npos ? "?" : "&") +
                    HttpClient::FormEncode({{"client_id", settings_.clientId},
                                            {"redirect_uri", redirectUri},
                                            {"response_type", "code"},
                                            {"scope", settings_.scope},
                                            {"code_challenge", pkce.challenge},
                                            {"code_challenge_method", "S256"},
                                            {"state", state}});
  signInUrl_.clear();
  // An opener passed to the constructor is called even without a window; this branch concerns the
  // desktop one alone.
  if (usesDesktop_ && SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    // No window, no player at the screen: a headless run never opens a browser. The address
    // goes to the state dump, where a script (or a person) can follow it.
    signInUrl_ = url;
    Log::Info("browser sign-in: no window, so no browser is opened; the address is in the state dump");
  } else if (!opener_(url)) {
    return fail("the browser could not be opened");
  }
  waiting_ = true;
  auto result = std::make_shared<LoopbackRedirect::Result>();
  // The reference stays valid for the whole wait, since the job runs on the worker's own thread,
  // which is joined before the flag is destroyed.
  std::atomic<bool>& cancel = worker_->cancel;
  // The wait holds the only worker thread, so keyring jobs posted meanwhile run after it ends.
  OffThread([redirect, result, state, seconds = settings_.waitSeconds, &cancel] {
              *result = redirect->Wait(seconds, state, cancel);
            },
            [this, result, verifier = pkce.verifier, redirectUri, done = std::move(done)] {
              waiting_ = false;
              if (!result->ok) {
                Log::Warning("browser sign-in: {}", result->error);
                done(false);
                return;
              }
              auto& params = result->params;
              // Indexing yields an empty string for an absent code, so a redirect without one
              // counts as a refusal too.
              if (params.count("error") || params["code"].empty()) {
                Log::Warning("browser sign-in: not signed in ({})", ErrorCode(params["error"]));
                done(false);
                return;
              }
              // OAuth requires the redirect URI here to match the one in the authorization
              // request, hence the captured copy.
              std::vector<std::pair<std::string, std::string>> form = {{"grant_type", "authorization_code"},
                                                                       {"code", params["code"]},
                                                                       {"redirect_uri", redirectUri},
                                                                       {"client_id", settings_.clientId},
                                                                       {"code_verifier", verifier}};
              if (!settings_.clientSecret.empty()) form.emplace_back("client_secret", settings_.clientSecret);
              Exchange(std::move(form), true, done);
            });
}

// `interactive` tells a fresh browser sign-in from one using the kept token; a refusal clears the
// keyring only in the second case.
void BrowserSignIn::Exchange(std::vector<std::pair<std::string, std::string>> form, bool interactive, SignedIn done) {
  HttpRequest req;
  req.method = "POST";
  req.url = settings_.tokenUrl;
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
  req.body = HttpClient::FormEncode(form);
  http_.Send(std::move(req), owner_, [this, interactive, done = std::move(done)](const HttpResponse& r) {
    if (!r.ok()) {
      // The kept sign-in was revoked or has run out: forget it, so the next start does not try.
      if (!interactive && r.error.empty() && r.status >= 400 && r.status < 500) {
        // A 400 lands here; a 503 or a reply with an error text does not, so an outage leaves the
        // kept token for a later start.
        Log::Warning("browser sign-in: the kept sign-in was refused and is forgotten");
        OffThread([keyring = keyring_] { keyring->Clear(kAccount); }, {});
      }
      done(false);
      return;
    }
    std::string refreshToken;
    if (!TakeTokens(r, &refreshToken)) {
      done(false);
      return;
    }
    // A refresh reply may leave out a new refresh token; the one in the keyring then stays.
    if (!refreshToken.empty())
      OffThread([keyring = keyring_, refreshToken] {
                  std::string why;
                  if (!keyring->Store(kAccount, refreshToken, &why))
                    Log::Warning("browser sign-in: the sign-in is not kept for next time ({})", why);
                },
                {});
    // Does not wait for the keyring: a failed store costs the next start its silent sign-in, not
    // this session.
    done(true);
  });
}

// Sets session_ only once a subject has been found, so a bad reply leaves the previous session as
// it was. A missing name or access token is accepted as empty.
bool BrowserSignIn::TakeTokens(const HttpResponse& reply, std::string* refreshToken) {
  std::string why;
  auto j = ParseReplyJson(reply.body, &why);
  if (!j) {
    Log::Warning("browser sign-in: the token reply is {}", why);
    return false;
  }
  std::string idToken = TextMember(*j, "id_token");
  // Straight from the token endpoint over TLS, so its claims can be read as they stand.
  auto claims = JwtClaims(idToken);
  std::string subject = claims ? TextMember(*claims, "sub") : "";
  if (subject.empty()) {
    Log::Warning("browser sign-in: the token reply has no usable ID token");
    return false;
  }
  session_ = Session{subject, TextMember(*claims, "name"), idToken, TextMember(*j, "access_token")};
  *refreshToken = TextMember(*j, "refresh_token");
  return true;
}

void BrowserSignIn::SignOut() {
  // The session ends at once, while the clear queues behind earlier jobs and so also removes a
  // token whose store was already queued.
  session_.reset();
  OffThread([keyring = keyring_] { keyring->Clear(kAccount); }, {});
}

}  // namespace vellaby
