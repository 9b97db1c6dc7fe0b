#pragma once
// BrowserSignIn: a Google account signed in through the desktop's browser, the way installed
// apps do it (OAuth with a loopback redirect and PKCE, S256). Firebase then gets a Google
// credential (the ID token) where a phone would hand it a Play Games code. Off until an OAuth
// client id is configured.
//
// The refresh token is kept in the desktop keyring, never in a file; with it, the start-up
// sign-in (Authenticate) is silent. Without one, only ManuallyAuthenticate signs in, and it opens
// the browser. Saved games and the leaderboard have no service here (GameServices' defaults).

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/online/game_services.h"
#include "platform/online/http_client.h"
#include "platform/online/online_settings.h"
#include "platform/online/secret_store.h"

namespace vellaby {

class BrowserSignIn final : public GameServices {
 public:
  /// Opens `url` in the player's browser; false when it could not.
  using UrlOpener = std::function<bool(const std::string& url)>;

  /// `http` must outlive this. The opener defaults to the desktop's URL handler (SDL_OpenURL).
  BrowserSignIn(HttpClient& http, OnlineSettings::BrowserSignIn settings, std::unique_ptr<SecretStore> keyring,
                UrlOpener opener = {});
  /// Gives up a sign-in that still waits for the browser.
  ~BrowserSignIn() override;

  bool enabled() const { return settings_.enabled(); }
  std::string_view ProviderName() const override { return "browser"; }
  std::string_view KeyringName() const { return keyring_->Name(); }

  void Authenticate(SignedIn done) override;
  void ManuallyAuthenticate(SignedIn done) override;
  bool IsAuthenticated() const override { return session_.has_value(); }
  std::string UserId() const override { return session_ ? session_->userId : std::string(); }
  /// The Google ID token, which is what Firebase is handed for this player.
  std::string ServerAuthCode() const override { return session_ ? session_->idToken : std::string(); }
  IdpCredential FirebaseCredential(const std::string& authCode) const override {
    return IdpCredential::Google(authCode);
  }
  void SignOut() override;

  std::string DisplayName() const { return session_ ? session_->displayName : std::string(); }
  /// Whether a sign-in is waiting for the browser to come back.
  bool waitingForBrowser() const { return waiting_; }

  /// The desktop's URL handler.
  static bool OpenWithDesktop(const std::string& url);
  /// The address of a sign-in waiting in a run without a window (none is opened there).
  std::string PendingSignInUrl() const override { return waiting_ ? signInUrl_ : std::string(); }

 private:
  struct Session {
    std::string userId, displayName, idToken, accessToken;
  };
  struct Worker;

  /// Runs `work` on the worker thread, then `then` on the frame thread if this is still here.
  void OffThread(std::function<void()> work, std::function<void()> then);
  void Exchange(std::vector<std::pair<std::string, std::string>> form, bool interactive, SignedIn done);
  /// Takes the token endpoint's reply; false with a log line when it holds no usable ID token.
  bool TakeTokens(const HttpResponse& reply, std::string* refreshToken);

  HttpClient& http_;
  OnlineSettings::BrowserSignIn settings_;
  std::shared_ptr<SecretStore> keyring_;
  UrlOpener opener_;
  bool usesDesktop_ = false;
  std::string signInUrl_;
  std::optional<Session> session_;
  bool waiting_ = false;
  std::unique_ptr<Worker> worker_;
};

}  // namespace vellaby
