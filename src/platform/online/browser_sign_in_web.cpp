// BrowserSignIn in a page: there is no loopback server to catch the provider's redirect, so the
// page itself is the redirect. A sign-in keeps its state and PKCE verifier in sessionStorage
// (this tab's, gone with it) and sends the tab to the provider; the provider sends the player
// back to the page with `code` and `state` in the address, and the page's start-up sign-in
// (Authenticate) takes them: the state must be the one this tab sent, the code is exchanged over
// the page's HTTP client, and the address bar loses the query. The refresh token is kept as on
// the desktop, in the keyring the caller gives (the browser's storage in a page).

#include <emscripten.h>

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/online/browser_sign_in.h"
#include "platform/online/oauth.h"
#include "platform/online/reply_json.h"

namespace vellaby {
namespace {

constexpr const char* kAccount = "google";

std::string TextMember(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j.at(key).is_string()) return {};
  return j.at(key).get<std::string>();
}

std::string ErrorCode(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 40))
    out += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ? c : '?';
  return out;
}

/// A text the page's script made with _malloc, taken and freed.
std::string TakeText(char* text) {
  if (!text) return {};
  std::string out(text);
  std::free(text);
  return out;
}

/// The page's own address without its query or fragment: where the provider sends the player back.
std::string PageAddress() {
  return TakeText(reinterpret_cast<char*>(EM_ASM_INT({
    const v = location.origin + location.pathname;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  })));
}

/// What the address holds of a sign-in coming back (code, state, error) with what this tab kept
/// when it left (pending: state, verifier, redirectUri; null when it kept nothing), as JSON; empty
/// when the address holds none of it. The kept entry is used up, and the address loses the
/// sign-in's parameters (so a reload or a bookmark never replays them), keeping the rest.
std::string TakeReturn() {
  return TakeText(reinterpret_cast<char*>(EM_ASM_INT({
    const q = new URLSearchParams(location.search);
    if (!q.has('code') && !q.has('state') && !q.has('error')) return 0;
    let pending = null;
    try {
      pending = JSON.parse(sessionStorage.getItem('vellaby-sign-in') || 'null');
      sessionStorage.removeItem('vellaby-sign-in');
    } catch (e) {}
    const v = JSON.stringify({code: q.get('code') || String(), state: q.get('state') || String(), error: q.get('error') || String(),
                              pending: pending});
    for (const k of ['code', 'state', 'error', 'error_description', 'error_uri', 'scope', 'authuser', 'prompt',
                     'hd', 'iss', 'session_state'])
      q.delete(k);
    const rest = q.toString();
    try { history.replaceState(history.state, String(), location.pathname + (rest ? '?' + rest : String()) + location.hash); }
    catch (e) {}
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  })));
}

bool KeepPending(const std::string& state, const std::string& verifier, const std::string& redirectUri) {
  return EM_ASM_INT({
    try {
      sessionStorage.setItem('vellaby-sign-in', JSON.stringify({state: UTF8ToString($0), verifier: UTF8ToString($1),
                                                                redirectUri: UTF8ToString($2)}));
      return 1;
    } catch (e) { return 0; }
  }, state.c_str(), verifier.c_str(), redirectUri.c_str()) != 0;
}

/// Sends this tab to `url`; the page, and the run with it, ends there.
bool GoTo(const std::string& url) {
  return EM_ASM_INT({
    try { location.assign(UTF8ToString($0)); return 1; } catch (e) { return 0; }
  }, url.c_str()) != 0;
}

}  // namespace

// One thread: the keyring's work (the browser's storage, which answers at once) runs where it
// is asked for, and its continuation comes on the frame queue as it would from a worker.
struct BrowserSignIn::Worker {
  std::atomic<bool> cancel{false};
  void Post(std::function<void()> job) { job(); }
};

BrowserSignIn::BrowserSignIn(HttpClient& http, OnlineSettings::BrowserSignIn settings,
                             std::unique_ptr<SecretStore> keyring, UrlOpener opener)
    : GameServices(http.frameQueue()),
      http_(http),
      settings_(std::move(settings)),
      keyring_(keyring ? std::move(keyring) : std::make_unique<NoKeyring>()),
      opener_(opener ? opener : UrlOpener(&GoTo)),
      usesDesktop_(!opener),
      worker_(std::make_unique<Worker>()) {}

BrowserSignIn::~BrowserSignIn() { worker_.reset(); }

bool BrowserSignIn::OpenWithDesktop(const std::string& url) { return GoTo(url); }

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
  // Back from the provider: this start is the second half of a sign-in the player began.
  if (std::string text = TakeReturn(); !text.empty()) {
    Json back = Json::parse(text, nullptr, false);
    const Json pending = back.is_object() && back.contains("pending") ? back["pending"] : Json();
    const std::string state = TextMember(back, "state");
    const std::string kept = TextMember(pending, "state");
    if (!TextMember(back, "error").empty()) {
      Log::Warning("browser sign-in: not signed in ({})", ErrorCode(TextMember(back, "error")));
    } else if (kept.empty()) {
      Log::Warning("browser sign-in: the address holds a sign-in this tab did not start; it is ignored");
    } else if (state != kept) {
      Log::Warning("browser sign-in: the state that came back is not the one sent; nobody is signed in");
    } else if (TextMember(back, "code").empty()) {
      Log::Warning("browser sign-in: not signed in (no code came back)");
    } else {
      std::vector<std::pair<std::string, std::string>> form = {{"grant_type", "authorization_code"},
                                                               {"code", TextMember(back, "code")},
                                                               {"redirect_uri", TextMember(pending, "redirectUri")},
                                                               {"client_id", settings_.clientId},
                                                               {"code_verifier", TextMember(pending, "verifier")}};
      if (!settings_.clientSecret.empty()) form.emplace_back("client_secret", settings_.clientSecret);
      Exchange(std::move(form), true, std::move(done));
      return;
    }
  }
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
  auto fail = [this, &done](std::string why) {
    if (!why.empty()) Log::Warning("browser sign-in: {}", why);
    Later([done = std::move(done)] { done(false); });
  };
  if (!enabled()) return fail("no OAuth client id is configured");
  if (waiting_) return fail("a sign-in is already waiting for the browser");
  Pkce pkce = Pkce::Make();
  std::string state = RandomUrlSafe(16);
  if (state.empty() || pkce.verifier.empty()) return fail("no random state could be made");
  const std::string redirectUri = PageAddress();
  if (!KeepPending(state, pkce.verifier, redirectUri))
    return fail("the browser's storage refused the sign-in's state");
  std::string url = settings_.authorizationUrl + (settings_.authorizationUrl.find('?') == std::string::npos ? "?" : "&") +
                    HttpClient::FormEncode({{"client_id", settings_.clientId},
                                            {"redirect_uri", redirectUri},
                                            {"response_type", "code"},
                                            {"scope", settings_.scope},
                                            {"code_challenge", pkce.challenge},
                                            {"code_challenge_method", "S256"},
                                            {"state", state}});
  if (!opener_(url)) return fail("the browser could not go to the sign-in page");
  // The tab is on its way to the provider; the sign-in finishes in the page it comes back to.
  Log::Info("browser sign-in: the page goes to the provider and comes back to {}", redirectUri);
  waiting_ = true;
  (void)usesDesktop_;
}

void BrowserSignIn::Exchange(std::vector<std::pair<std::string, std::string>> form, bool interactive, SignedIn done) {
  HttpRequest req;
  req.method = "POST";
  req.url = settings_.tokenUrl;
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
  req.body = HttpClient::FormEncode(form);
  http_.Send(std::move(req), owner_, [this, interactive, done = std::move(done)](const HttpResponse& r) {
    if (!r.ok()) {
      if (!interactive && r.error.empty() && r.status >= 400 && r.status < 500) {
        Log::Warning("browser sign-in: the kept sign-in was refused and is forgotten");
        OffThread([keyring = keyring_] { keyring->Clear(kAccount); }, {});
      } else if (interactive) {
        Log::Warning("browser sign-in: the code was not exchanged ({})", r.error.empty() ? std::to_string(r.status) : r.error);
      }
      done(false);
      return;
    }
    std::string refreshToken;
    if (!TakeTokens(r, &refreshToken)) {
      done(false);
      return;
    }
    if (!refreshToken.empty())
      OffThread([keyring = keyring_, refreshToken] {
                  std::string why;
                  if (!keyring->Store(kAccount, refreshToken, &why))
                    Log::Warning("browser sign-in: the sign-in is not kept for next time ({})", why);
                },
                {});
    done(true);
  });
}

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
  session_.reset();
  OffThread([keyring = keyring_] { keyring->Clear(kAccount); }, {});
}

}  // namespace vellaby
