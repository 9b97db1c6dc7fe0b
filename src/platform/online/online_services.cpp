/*
 * Builds one engine's outside services from its settings and reports their state. The constructor
 * loads the settings and makes the HTTP client first, because the Firebase project and the sign-in
 * provider are both built on it. State reads those live objects, while StateOf answers for an
 * engine that may not have them yet.
 */
#include "platform/online/online_services.h"

#include "platform/online/browser_sign_in.h"
#include "platform/online/secret_store.h"

namespace vellaby {

Json OnlineState::ToJson() const {
  return {{"provider", provider},
          {"signedIn", signedIn},
          {"userIdPresent", userIdPresent},
          {"firebaseSignedIn", firebaseSignedIn},
          {"pendingWrites", pendingWrites},
          {"signInUrl", signInUrl}};
}

OnlineServices::OnlineServices(Engine& engine) : settings_(OnlineSettings::Load(engine.resources())) {
  HttpClientOptions options;
  options.timeoutSeconds = settings_.http.timeoutSeconds;
  options.maxReplyBytes = settings_.http.maxReplyBytes;
  http_ = std::make_unique<HttpClient>(engine.mainThread(), options);
  firebase_ = std::make_unique<FirebaseApp>(*http_, settings_);
  InstallGames(nullptr);
}

OnlineServices::~OnlineServices() = default;

void OnlineServices::InstallGames(std::unique_ptr<GameServices> games) {
  // Null runs the settings' choice again, so with a client id configured it brings back a new
  // browser sign-in, not the offline provider.
  if (!games) {
    if (settings_.browserSignIn.enabled())
      games = std::make_unique<BrowserSignIn>(*http_, settings_.browserSignIn, MakeDesktopKeyring());
    else
      games = std::make_unique<OfflineGameServices>(http_->frameQueue());
  }
  games_ = std::move(games);
}

Reachability& OnlineServices::Reach() {
  if (!reach_) reach_ = std::make_unique<Reachability>(settings_.reachability.pollSeconds);
  return *reach_;
}

OnlineState OnlineServices::State() const {
  OnlineState s;
  s.provider = std::string(games_->ProviderName());
  s.signedIn = games_->IsAuthenticated();
  s.userIdPresent = !games_->UserId().empty();
  s.firebaseSignedIn = firebase_->Auth().IsSignedIn();
  s.pendingWrites = firebase_->DefaultInstance().PendingWrites();
  s.signInUrl = games_->PendingSignInUrl();
  return s;
}

OnlineState OnlineServices::StateOf(Engine& engine) {
  // Without a running service the settings file is read just to name the provider a later start
  // would choose; the other members keep their defaults.
  if (auto* services = engine.FindService<OnlineServices>()) return services->State();
  OnlineState s;
  s.provider = OnlineSettings::Load(engine.resources()).browserSignIn.enabled() ? "browser" : "offline";
  return s;
}

}  // namespace vellaby
