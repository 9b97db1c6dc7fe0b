/*
 * Trades an identity provider's credential for a Firebase session and hands out ID tokens from it,
 * refreshing them as they near their end. A sign-in reply fills the user, both tokens and the
 * expiry together, and only after its claims pass CheckIdToken. WithIdToken answers from that
 * state or queues the caller behind a single refresh, whose outcome FinishRefresh gives to the
 * whole queue. Sign-in and refresh have separate request owners, so a new sign-in cancels the
 * earlier one without touching a refresh.
 */
#include "platform/online/firebase_auth.h"

#include <algorithm>
#include <chrono>

#include "platform/core/log.h"
#include "platform/online/reply_json.h"

namespace vellaby {
namespace {

// A token this close to its end is refreshed before use, so a request never carries one that
// runs out on the way. Short-lived tokens (tests, emulators) are refreshed at half their life.
constexpr double kRefreshMargin = 300;

// Gives empty text for a non-object, a missing key or a value that is not text, so callers test
// only for empty and a malformed reply never throws.
std::string TextMember(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j.at(key).is_string()) return {};
  return j.at(key).get<std::string>();
}

/// Lifetimes come as text ("3600") from the REST interface, as a number from some emulators.
double SecondsMember(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return 0;
  const Json& v = j.at(key);
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return 0;
  const std::string& s = v.get_ref<const std::string&>();
  // Digits only, nine at most, so stod cannot throw: "3600" gives 3600, while "-5", "1.5" and ""
  // give 0, which callers treat as no lifetime.
  if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stod(s);
}

/// The server's own word on a refused request ({"error": {"message": "INVALID_IDP_RESPONSE"}}),
/// cut short: it is logged, and a long one is not a code the player or we can act on.
std::string ServerMessage(const std::string& body) {
  auto j = ParseReplyJson(body);
  if (!j || !j->is_object() || !j->contains("error")) return {};
  const Json& e = j->at("error");
  // The error may be an object with a message or a bare string; any other shape gives empty text.
  std::string m = e.is_object() ? TextMember(e, "message") : (e.is_string() ? e.get<std::string>() : "");
  if (m.size() > 120) m.resize(120);
  return m;
}

// The body is consulted only when the request itself had no error; the server's word is then added
// after a colon.
std::string Failure(const HttpResponse& r) {
  std::string why = r.Problem();
  std::string said = r.error.empty() ? ServerMessage(r.body) : "";
  return said.empty() ? why : why + ": " + said;
}

}  // namespace

IdpCredential IdpCredential::PlayGames(const std::string& serverAuthCode) {
  // The provider id is repeated inside the body because SignInWithCredential sends only postBody
  // and never reads the providerId field.
  return {"playgames.google.com",
          HttpClient::FormEncode({{"serverAuthCode", serverAuthCode}, {"providerId", "playgames.google.com"}})};
}

IdpCredential IdpCredential::Google(const std::string& idToken, const std::string& accessToken) {
  std::vector<std::pair<std::string, std::string>> fields;
  // An empty token is left out rather than sent as an empty field.
  if (!idToken.empty()) fields.emplace_back("id_token", idToken);
  if (!accessToken.empty()) fields.emplace_back("access_token", accessToken);
  fields.emplace_back("providerId", "google.com");
  return {"google.com", HttpClient::FormEncode(fields)};
}

FirebaseAuth::FirebaseAuth(HttpClient& http, OnlineSettings::Auth settings, Clock clock)
    : http_(http), settings_(std::move(settings)), clock_(std::move(clock)) {}

double FirebaseAuth::Now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  // Counted from the epoch, since CheckIdToken compares this value with the token's exp claim.
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace {

// Decodes the part between the first two dots, accepting both base64 alphabets, and parses it as a
// JSON object. Fewer than two dots, a foreign character or any other JSON gives nullopt.
std::optional<Json> TokenClaims(const std::string& token) {
  size_t a = token.find('.');
  size_t b = a == std::string::npos ? a : token.find('.', a + 1);
  if (b == std::string::npos) return std::nullopt;
  std::string part = token.substr(a + 1, b - a - 1);
  std::string bytes;
  // bits is how far val must shift to expose the next whole byte; below zero there are too few
  // bits yet. For "ey", e is 30 and leaves bits at -2, then y is 50 and makes val 1970 with bits
  // 4; 1970 >> 4 is 123, the opening brace.
  int val = 0, bits = -8;
  for (char c : part) {
    int d;
    if (c >= 'A' && c <= 'Z') d = c - 'A';
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
    else if (c >= '0' && c <= '9') d = c - '0' + 52;
    else if (c == '-' || c == '+') d = 62;
    else if (c == '_' || c == '/') d = 63;
    else if (c == '=') break;
    else return std::nullopt;
    val = (val << 6) | d;
    bits += 6;
    if (bits >= 0) {
      bytes.push_back(static_cast<char>((val >> bits) & 0xFF));
      bits -= 8;
    }
  }
  auto j = ParseReplyJson(bytes);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

}  // namespace

bool FirebaseAuth::CheckIdToken(const std::string& idToken, const std::string& projectId, double now, std::string* why) {
  auto no = [why](const char* w) {
    if (why) *why = w;
    return false;
  };
  auto claims = TokenClaims(idToken);
  if (!claims) return no("the ID token cannot be read");
  if (!projectId.empty()) {
    if (TextMember(*claims, "aud") != projectId) return no("the ID token is for another project");
    if (TextMember(*claims, "iss") != "https://securetoken.google.com/" + projectId)
      return no("the ID token comes from another issuer");
  }
  // exp must be a number strictly later than now: a token whose exp equals now has already run
  // out.
  auto exp = claims->find("exp");
  if (exp == claims->end() || !exp->is_number() || exp->get<double>() <= now) return no("the ID token has run out");
  return true;
}

void FirebaseAuth::EndSession(const std::string& why) {
  // Noted before the reset so the listener hears only of a real session ending. It is called last,
  // when the user and tokens are already gone.
  const bool was = user_.has_value();
  user_.reset();
  idToken_.clear();
  refreshToken_.clear();
  if (was && signedOut_) signedOut_(why);
}

std::string FirebaseAuth::SignInUrl() const {
  std::string key = "?key=" + HttpClient::Escape(settings_.apiKey);
  // An emulator host takes precedence over the configured address and turns the service's host
  // name into the first part of the path.
  if (!settings_.emulatorHost.empty())
    return "http://" + settings_.emulatorHost + "/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp" + key;
  return settings_.identityToolkitUrl + "/accounts:signInWithIdp" + key;
}

std::string FirebaseAuth::RefreshUrl() const {
  std::string key = "?key=" + HttpClient::Escape(settings_.apiKey);
  if (!settings_.emulatorHost.empty())
    return "http://" + settings_.emulatorHost + "/securetoken.googleapis.com/v1/token" + key;
  return settings_.secureTokenUrl + "/token" + key;
}

void FirebaseAuth::SignInWithCredential(const IdpCredential& credential, Done done) {
  // The earlier caller still gets its answer, as Canceled and through the frame queue. The notice
  // is queued after the Reset, which is meant for the old request.
  if (pendingSignIn_) {
    auto canceled = std::move(pendingSignIn_);
    signInOwner_.Reset();
    signInOwner_.Later(http_.frameQueue(), [canceled] { canceled(AuthResult{AuthResult::Outcome::Canceled, {}, {}}); });
  }
  // Captures done by reference, so it may be called only before done is moved into pendingSignIn_
  // below.
  auto fault = [&](std::string why) {
    Log::Warning("Firebase sign-in: {}", why);
    signInOwner_.Later(http_.frameQueue(), [done, why] { done(AuthResult{AuthResult::Outcome::Faulted, why, {}}); });
  };
  if (!enabled()) return fault("no API key is configured");
  if (!settings_.emulatorHost.empty() && !HttpClient::IsLoopbackUrl("http://" + settings_.emulatorHost))
    return fault("the Authentication emulator must be on this machine (a loopback host)");

  Json body = {{"postBody", credential.postBody},
               {"requestUri", "http://localhost"},
               {"returnIdpCredential", true},
               {"returnSecureToken", true}};
  HttpRequest req;
  req.method = "POST";
  req.url = SignInUrl();
  req.headers = {{"Content-Type", "application/json"}};
  req.body = body.dump();
  pendingSignIn_ = std::move(done);
  http_.Send(std::move(req), signInOwner_, [this](const HttpResponse& r) {
    // Taken out of the member before it is called, so a completion that starts another sign-in
    // does not find itself pending and get canceled.
    Done finish = std::move(pendingSignIn_);
    pendingSignIn_ = nullptr;
    AuthResult result;
    if (!r.ok()) {
      result.error = Failure(r);
      if (finish) finish(result);
      return;
    }
    std::string why;
    auto j = ParseReplyJson(r.body, &why);
    FirebaseUser user;
    std::string idToken, refreshToken;
    double lifetime = 0;
    if (j) {
      user.userId = TextMember(*j, "localId");
      user.displayName = TextMember(*j, "displayName");
      user.email = TextMember(*j, "email");
      idToken = TextMember(*j, "idToken");
      refreshToken = TextMember(*j, "refreshToken");
      lifetime = SecondsMember(*j, "expiresIn");
      // All four are needed: without a refresh token or a positive lifetime the session could not
      // be kept going.
      if (user.userId.empty() || idToken.empty() || refreshToken.empty() || lifetime <= 0)
        why = "the reply lacks the account or its tokens";
      else if (std::string bad; !CheckIdToken(idToken, settings_.projectId, Now(), &bad))
        why = bad;
    }
    if (!why.empty()) {
      result.error = j ? why : "the reply is " + why;
      Log::Warning("Firebase sign-in: {}", result.error);
      if (finish) finish(result);
      return;
    }
    // Nothing is stored before this point, so a failed sign-in leaves an existing session as it
    // was. The state is complete before finish runs, and finish may call WithIdToken.
    user_ = user;
    idToken_ = std::move(idToken);
    refreshToken_ = std::move(refreshToken);
    lifetime_ = lifetime;
    expiresAt_ = Now() + lifetime;
    result.outcome = AuthResult::Outcome::Success;
    result.user = std::move(user);
    if (finish) finish(result);
  });
}

void FirebaseAuth::SignOut() {
  if (pendingSignIn_) {
    auto canceled = std::move(pendingSignIn_);
    pendingSignIn_ = nullptr;
    signInOwner_.Reset();
    signInOwner_.Later(http_.frameQueue(), [canceled] { canceled(AuthResult{AuthResult::Outcome::Canceled, {}, {}}); });
  }
  // The refresh is dropped so that its reply cannot bring tokens back, and refreshing_ is cleared
  // by hand because that reply would have cleared it. Waiting callers are answered after
  // EndSession, with an empty token.
  refreshOwner_.Reset();
  refreshing_ = false;
  EndSession({});
  FinishRefresh({});
}

void FirebaseAuth::WithIdToken(std::function<void(const std::string&)> use) {
  if (!user_) {
    use({});
    return;
  }
  // With a lifetime of 3600 the margin is 300, so the token serves for 3300 seconds; with 60 it is
  // 30. InvalidateIdToken zeroes expiresAt_, which makes the test below fail and forces a refresh.
  double margin = std::min(kRefreshMargin, lifetime_ / 2);
  if (!refreshing_ && Now() < expiresAt_ - margin) {
    use(idToken_);
    return;
  }
  // Callers arriving during a refresh join the queue, so one request serves them all.
  waiting_.push_back(std::move(use));
  if (!refreshing_) Refresh();
}

void FirebaseAuth::Refresh() {
  refreshing_ = true;
  HttpRequest req;
  req.method = "POST";
  req.url = RefreshUrl();
  req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  req.body = HttpClient::FormEncode({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken_}});
  http_.Send(std::move(req), refreshOwner_, [this](const HttpResponse& r) {
    // Cleared before any callback runs, so a WithIdToken call made from one can start a new
    // refresh instead of waiting on this finished one.
    refreshing_ = false;
    if (!r.ok()) {
      // Only a refresh token the server says is invalid or revoked ends the session; any other
      // refusal (a quota, a key problem) or a network fault leaves it for the next try.
      const std::string said = r.error.empty() ? ServerMessage(r.body) : "";
      static const char* kEnded[] = {"INVALID_REFRESH_TOKEN", "TOKEN_EXPIRED", "USER_DISABLED", "USER_NOT_FOUND",
                                     "INVALID_GRANT"};
      bool ended = false;
      // Matches the start of the message, so a code followed by further detail still counts.
      for (const char* code : kEnded) ended |= said.rfind(code, 0) == 0;
      if (ended) {
        Log::Warning("Firebase sign-in: the session ended ({}); signed out", said);
        EndSession(said);
      } else {
        Log::Warning("Firebase token refresh failed: {}", Failure(r));
      }
      FinishRefresh({});
      return;
    }
    std::string why;
    auto j = ParseReplyJson(r.body, &why);
    std::string idToken = j ? TextMember(*j, "id_token") : "";
    double lifetime = j ? SecondsMember(*j, "expires_in") : 0;
    std::string bad;
    // Checks only a complete reply; an incomplete one falls to the next test. Either failure keeps
    // the session and its old tokens, and waiting callers get an empty token.
    if (!idToken.empty() && lifetime > 0 && !CheckIdToken(idToken, settings_.projectId, Now(), &bad)) {
      Log::Warning("Firebase token refresh: {}", bad);
      FinishRefresh({});
      return;
    }
    if (idToken.empty() || lifetime <= 0) {
      Log::Warning("Firebase token refresh: the reply is {}", j ? "missing the token" : why);
      FinishRefresh({});
      return;
    }
    idToken_ = idToken;
    // The reply may carry a new refresh token; when it has none, the current one stays in use.
    if (std::string next = TextMember(*j, "refresh_token"); !next.empty()) refreshToken_ = next;
    lifetime_ = lifetime;
    expiresAt_ = Now() + lifetime;
    FinishRefresh(idToken_);
  });
}

void FirebaseAuth::FinishRefresh(const std::string& token) {
  // The queue is moved aside first because a callback may call WithIdToken and add to waiting_,
  // which would upset a loop running over it.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& use : waiting) use(token);
}

}  // namespace vellaby
