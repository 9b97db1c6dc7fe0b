#pragma once
// CloudDataManager: the player's game-service account. Signs in shortly after start-up and hands
// the server auth code to the Firebase sign-in, or, when sign-in fails, puts the local player
// data in place; offers a saved-game copy of a text and the leaderboard.
//
// UserId stays empty until a sign-in succeeds; the save mirrors to the cloud record only then.

#include <functional>
#include <string>

#include "platform/core/routine.h"
#include "platform/online/game_services.h"
#include "progress/singleton.h"

namespace vellaby {

class CloudDataManager : public Singleton<CloudDataManager> {
  VELLABY_COMPONENT(CloudDataManager)

 public:
  using AfterLoad = std::function<void(const std::string&)>;

  std::string UserId;
  std::string AuthCode;
  static constexpr const char* saveFileName_ = "game_save_data";

  bool isProcessing() const { return isProcessing_; }
  /// Whether a backup sign-in waits for the player.
  bool isSigningIn() const { return signingIn_; }
  const std::string& loadedData() const { return loadedData_; }
  /// Whether the provider's local user is signed in.
  bool isAuthenticated() const;

  void Start() override;
  void InitiatePlayGames();
  void Login();
  /// Whether the player can sign in by hand for a backup: the provider is a configured one (not
  /// the offline stand-in) and nobody is signed in yet.
  static bool CanSignInForBackup();
  /// The settings dialog's "Back up progress": signs in asking the player, then goes on as a
  /// start-up sign-in does. `done` (may be empty) hears whether the sign-in succeeded.
  void SignInForBackup(std::function<void(bool)> done = {});
  /// Forgets the signed-in player: the provider signs out and the ids are cleared, so saves stay
  /// local until the next sign-in (which may be another account).
  void SignOut();
  /// Reads the saved game and hands its text to `afterLoadAction`; ignored while signed out or
  /// while a load or save is in flight (and `afterLoadAction` then never runs).
  void LoadFromCloud(AfterLoad afterLoadAction);
  void SaveToCloud(const std::string& dataToSave);
  void SubmitScore(int score);
  /// Signs in first when signed out (no leaderboard on that press); else reports highScore and
  /// opens the leaderboard.
  void ShowLeaderboard();

  /// The provider of the current engine's online services.
  static GameServices& Games();

 private:
  Routine LoadRoutine(AfterLoad afterLoadAction);
  void OnFileOpenToLoad(SavedGameRequestStatus status, const SavedGameMetadata& metadata);
  void OnGameLoad(SavedGameRequestStatus status, const std::optional<std::vector<uint8_t>>& bytes);
  void OnFileOpenToSave(SavedGameRequestStatus status, const SavedGameMetadata& metadata);
  void OnGameSave(SavedGameRequestStatus status, const SavedGameMetadata& metadata);
  static std::string LeaderboardId();
  /// What a successful sign-in leads to: the Firebase account and the choice of copy.
  void OnSignedIn();

  bool isProcessing_ = false;
  bool signingIn_ = false;
  std::string loadedData_;
};

}  // namespace vellaby
