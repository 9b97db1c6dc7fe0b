#pragma once
// OnlineServices: the outside services of one engine, made on first use
// (engine.Service<OnlineServices>()) from content/config/online.json: the HTTP client, the
// Firebase project, the game-service provider (the browser sign-in when an OAuth client id is
// configured, else the offline one) and reachability.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/online/firebase_app.h"
#include "platform/online/game_services.h"
#include "platform/online/http_client.h"
#include "platform/online/online_settings.h"
#include "platform/online/reachability.h"

namespace vellaby {

/// What the state dump shows of the online services; never an id or a token themselves.
struct OnlineState {
  std::string provider = "offline";
  bool signedIn = false;
  bool userIdPresent = false;
  bool firebaseSignedIn = false;
  size_t pendingWrites = 0;
  /// Where a sign-in in a run without a window waits for the player; empty otherwise.
  std::string signInUrl;

  /// {"provider", "signedIn", "userIdPresent", "firebaseSignedIn", "pendingWrites", "signInUrl"}.
  Json ToJson() const;
};

class OnlineServices : public EngineSystem {
 public:
  explicit OnlineServices(Engine& engine);
  ~OnlineServices() override;

  const OnlineSettings& settings() const { return settings_; }
  HttpClient& Http() { return *http_; }
  FirebaseApp& Firebase() { return *firebase_; }
  GameServices& Games() { return *games_; }
  /// Replaces the provider (a test's, another service's); null goes back to the offline one.
  void InstallGames(std::unique_ptr<GameServices> games);
  /// Made on first use, so a run that never asks starts no polling.
  Reachability& Reach();

  OnlineState State() const;
  /// The state of `engine`'s services, without making them when nothing has used them yet.
  static OnlineState StateOf(Engine& engine);

 private:
  OnlineSettings settings_;
  // Declared in the order they depend on each other, so each goes before what it uses.
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<FirebaseApp> firebase_;
  std::unique_ptr<GameServices> games_;
  std::unique_ptr<Reachability> reach_;
};

}  // namespace vellaby
