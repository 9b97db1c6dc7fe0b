#pragma once
// FirebaseAuth: the player's Firebase account over the Authentication REST interface. Signs in
// with an identity provider's credential (accounts:signInWithIdp), keeps the ID token and
// refreshes it at the secure-token endpoint before it runs out. Frame thread only; every
// completion arrives on the frame thread.
//
// An emulator host in the settings sends every request to the local Authentication emulator,
// in the form it expects (http://host:port/identitytoolkit.googleapis.com/v1/...).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/online/http_client.h"
#include "platform/online/online_settings.h"

namespace vellaby {

/// What an identity provider vouches with; Firebase checks it with the provider.
struct IdpCredential {
  std::string providerId;  // "playgames.google.com", "google.com"
  std::string postBody;    // the provider's fields, form-encoded, as signInWithIdp takes them

  /// From a Play Games server auth code.
  static IdpCredential PlayGames(const std::string& serverAuthCode);
  /// From a Google ID token (and, when there is one, its access token).
  static IdpCredential Google(const std::string& idToken, const std::string& accessToken = {});
};

struct FirebaseUser {
  std::string userId;  // Firebase's id of the account ("localId")
  std::string displayName;
  std::string email;
};

struct AuthResult {
  enum class Outcome { Success, Canceled, Faulted };
  Outcome outcome = Outcome::Faulted;
  /// Why it faulted, in words fit for the log (never a token or code).
  std::string error;
  FirebaseUser user;

  bool ok() const { return outcome == Outcome::Success; }
};

class FirebaseAuth {
 public:
  using Clock = std::function<double()>;  // seconds on the wall clock, so a suspend counts
  using Done = std::function<void(const AuthResult&)>;

  /// `http` must outlive this; `clock` defaults to the system's wall clock (a steady clock stops
  /// while the machine sleeps, and a token would seem good long after it ran out).
  FirebaseAuth(HttpClient& http, OnlineSettings::Auth settings, Clock clock = {});

  /// Whether an API key is configured; without one, every sign-in faults.
  bool enabled() const { return settings_.enabled(); }

  /// Signs in with `credential`; a sign-in still running is canceled by a new one or SignOut.
  void SignInWithCredential(const IdpCredential& credential, Done done);
  bool IsSignedIn() const { return user_.has_value(); }
  /// The signed-in user, or null.
  const FirebaseUser* CurrentUser() const { return user_ ? &*user_ : nullptr; }
  void SignOut();
  /// Heard once per sign-out, whether asked for or forced by a refused refresh token; `why` is
  /// empty for a sign-out the player asked for.
  void SetSignedOutListener(std::function<void(const std::string& why)> listener) { signedOut_ = std::move(listener); }
  /// The database refused the token (401): the next WithIdToken refreshes it first.
  void InvalidateIdToken() { expiresAt_ = 0; }

  /// Checks an ID token's claims: `aud` is the project, `iss` its secure-token issuer and `exp`
  /// still ahead of `now` (seconds since the epoch). An empty project skips the first two.
  static bool CheckIdToken(const std::string& idToken, const std::string& projectId, double now, std::string* why);

  /// Calls `use` (on the frame thread, perhaps at once) with an ID token good for at least a
  /// little while, refreshing it first when it is close to running out; with an empty token when
  /// signed out or when the refresh failed.
  void WithIdToken(std::function<void(const std::string& idToken)> use);

  /// The URLs requests go to, with the API key: for tests of the emulator form.
  std::string SignInUrl() const;
  std::string RefreshUrl() const;

 private:
  void Refresh();
  void FinishRefresh(const std::string& token);
  double Now() const;

  HttpClient& http_;
  OnlineSettings::Auth settings_;
  Clock clock_;
  RequestOwner signInOwner_;
  RequestOwner refreshOwner_;
  Done pendingSignIn_;
  std::optional<FirebaseUser> user_;
  std::string idToken_;
  std::string refreshToken_;
  double expiresAt_ = 0;
  double lifetime_ = 0;
  bool refreshing_ = false;
  std::vector<std::function<void(const std::string&)>> waiting_;
  std::function<void(const std::string&)> signedOut_;
  void EndSession(const std::string& why);
};

}  // namespace vellaby
