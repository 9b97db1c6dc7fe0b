#pragma once
// GameServices: the player's game-service account (sign-in, saved games, leaderboard), behind
// one interface so the game never knows which provider it has. Every completion arrives on the
// frame thread, later than the call that asked for it, and not at all once the provider is gone.
//
// Providers: the offline one (the default: sign-in fails, saved games and the leaderboard answer
// not-authenticated) and the browser sign-in (browser_sign_in.h). A provider without a
// saved-game or leaderboard service of its own answers with InternalError / false once signed in.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/online/firebase_auth.h"
#include "platform/online/http_client.h"

namespace vellaby {

class MainThreadQueue;

/// The status of a saved-game request, with the values the game's state machines expect.
enum class SavedGameRequestStatus : int {
  Success = 1,
  TimeoutError = -1,
  InternalError = -2,
  AuthenticationError = -3,
  BadInputError = -4,
};
/// "Success", "TimeoutError", "InternalError", "AuthenticationError", "BadInputError".
std::string_view SavedGameRequestStatusName(SavedGameRequestStatus status);

enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
enum class ConflictResolutionStrategy { UseLongestPlaytime, UseMostRecentlySaved, UseOriginal, UseUnmerged };

struct SavedGameMetadata {
  std::string filename;
  bool isOpen = false;
  std::string description;
  double totalTimePlayedSeconds = 0;
};

/// What a commit changes besides the bytes; unset members stay as they were.
struct SavedGameMetadataUpdate {
  std::optional<std::string> description;
  std::optional<double> playedTimeSeconds;
  std::optional<std::vector<uint8_t>> coverImagePng;
};

/// How the provider starts: whether Firebase will need a server auth code.
struct GameServicesConfiguration {
  bool requestServerAuthCode = false;
  bool forceRefresh = false;
};

class GameServices {
 public:
  using SignedIn = std::function<void(bool success)>;
  using Opened = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
  /// `bytes` is absent when the saved game holds no data.
  using Read = std::function<void(SavedGameRequestStatus, const std::optional<std::vector<uint8_t>>& bytes)>;
  using Reported = std::function<void(bool success)>;

  /// Completions go through `frameQueue`, which must outlive the provider.
  explicit GameServices(MainThreadQueue& frameQueue) : queue_(frameQueue) {}
  virtual ~GameServices() = default;
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  /// "offline", "browser": for the state dump and the log.
  virtual std::string_view ProviderName() const = 0;

  virtual void Initialize(const GameServicesConfiguration& configuration) { configuration_ = configuration; }
  /// The provider's own diagnostic lines; off by default.
  virtual void SetDebugLogEnabled(bool enabled) { debugLog_ = enabled; }
  virtual void Activate() {}

  /// Signs in without asking the player (at start-up): only with what the provider already has.
  virtual void Authenticate(SignedIn done) = 0;
  /// Signs in, asking the player where the provider must (a sign-in button).
  virtual void ManuallyAuthenticate(SignedIn done) { Authenticate(std::move(done)); }
  virtual bool IsAuthenticated() const = 0;
  /// The signed-in player's id with this provider; empty while signed out.
  virtual std::string UserId() const = 0;
  /// What the provider hands Firebase for this player; empty while signed out. Never logged.
  virtual std::string ServerAuthCode() const = 0;
  /// The Firebase credential made from a code ServerAuthCode() gave.
  virtual IdpCredential FirebaseCredential(const std::string& authCode) const {
    return IdpCredential::PlayGames(authCode);
  }
  /// Forgets the player on this machine.
  virtual void SignOut() {}
  /// The address a sign-in waits at when no browser could be shown it (a run without a window).
  virtual std::string PendingSignInUrl() const { return {}; }

  // Saved games. Without a service: AuthenticationError while signed out, else InternalError.
  virtual void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                                   ConflictResolutionStrategy strategy, Opened done);
  virtual void ReadBinaryData(const SavedGameMetadata& game, Read done);
  virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                            std::vector<uint8_t> bytes, Opened done);

  // The leaderboard. Without a service: a report fails, and the screen is not shown.
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, Reported done);
  virtual void ShowLeaderboardUI(const std::string& leaderboardId);

 protected:
  /// Runs `step` on the frame thread at a coming drain, unless this provider is gone by then.
  void Later(std::function<void()> step) { owner_.Later(queue_, std::move(step)); }
  SavedGameRequestStatus NoService() const {
    return IsAuthenticated() ? SavedGameRequestStatus::InternalError : SavedGameRequestStatus::AuthenticationError;
  }

  MainThreadQueue& queue_;
  RequestOwner owner_;
  GameServicesConfiguration configuration_;
  bool debugLog_ = false;
};

/// The default provider: there is no game-service account on this machine.
class OfflineGameServices final : public GameServices {
 public:
  using GameServices::GameServices;
  std::string_view ProviderName() const override { return "offline"; }
  void Authenticate(SignedIn done) override {
    Later([done = std::move(done)] { done(false); });
  }
  bool IsAuthenticated() const override { return false; }
  std::string UserId() const override { return {}; }
  std::string ServerAuthCode() const override { return {}; }
};

}  // namespace vellaby
