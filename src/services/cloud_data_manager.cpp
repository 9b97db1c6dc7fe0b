/*
 * Signs the player in, passes the auth code to Firebase, and moves one saved-game text to and from
 * the game service. The start-up and manual sign-ins meet in OnSignedIn. A load or a save is a
 * chain of callbacks, open and then read or commit, sharing loadedData_ as its buffer and
 * isProcessing_ as its busy flag; whichever callback ends the chain clears the flag. Callbacks
 * that return to the object go through a Ref and test it, as the object may be gone when the
 * answer comes.
 */
#include "services/cloud_data_manager.h"

#include "platform/core/log.h"
#include "platform/core/timer.h"
#include "platform/online/online_services.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "services/firebase_controller.h"

namespace vellaby {

GameServices& CloudDataManager::Games() { return Engine::Current().Service<OnlineServices>().Games(); }

bool CloudDataManager::isAuthenticated() const { return Games().IsAuthenticated(); }

// Looked up at each use rather than stored; it is empty while no config controller exists.
std::string CloudDataManager::LeaderboardId() {
  return ConfigController::HasInstance() ? ConfigController::Ins()->config.leaderboardId : std::string();
}

void CloudDataManager::Start() {
  Singleton::Start();
  // The menu never waits on the network: the local record is put in place at once, and a
  // signed-in run joins the cloud record into it in the background.
  if (GameData* data = GameData::Find(); data && !data->isDataReady) {
    data->LoadLocal();
    data->isDataReady = true;
  }
  Timer::Schedule(this, 0.1f, [this] { InitiatePlayGames(); });
}

void CloudDataManager::InitiatePlayGames() {
  GameServices& games = Games();
  // The server auth code is asked for here because OnSignedIn hands it to Firebase. The service is
  // set up and activated before Login uses it.
  games.Initialize({.requestServerAuthCode = true, .forceRefresh = false});
  games.SetDebugLogEnabled(false);
  games.Activate();
  Login();
}

void CloudDataManager::Login() {
  Ref<CloudDataManager> self(this);
  Games().Authenticate([self](bool success) {
    CloudDataManager* me = self.Get();
    if (!me) return;
    if (success) {
      me->OnSignedIn();
      return;
    }
    GameData* data = GameData::Ins();
    // Start has usually loaded the record by now. This covers game data that did not exist yet
    // when Start looked for it, and the flag keeps a loaded record from being loaded again.
    if (!data->isDataReady) {
      data->LoadLocal();
      data->isDataReady = true;
    }
    FirebaseController::Ins()->Init();
  });
}

void CloudDataManager::OnSignedIn() {
  GameServices& games = Games();
  AuthCode = games.ServerAuthCode();
  UserId = games.UserId();
  // Called after both ids are stored, so whatever it sets off finds UserId already filled.
  FirebaseController::Ins()->AuthInit(AuthCode);
}

bool CloudDataManager::CanSignInForBackup() {
  GameServices& games = Games();
  return games.ProviderName() != "offline" && !games.IsAuthenticated();
}

void CloudDataManager::SignInForBackup(std::function<void(bool)> done) {
  // A second press while the browser is still out must not start a second sign-in.
  if (!CanSignInForBackup() || signingIn_) {
    // A refusal is answered too, and at once: `done` runs before this method returns.
    if (done) done(false);
    return;
  }
  signingIn_ = true;
  Ref<CloudDataManager> self(this);
  Games().ManuallyAuthenticate([self, done = std::move(done)](bool success) {
    CloudDataManager* me = self.Get();
    // If the manager is gone, `done` is dropped without being called.
    if (!me) return;
    // Cleared before `done` runs, so `done` itself may start another sign-in.
    me->signingIn_ = false;
    // A refused sign-in changes nothing: the run already has its local data in place.
    if (success) me->OnSignedIn();
    else Log::Info("The backup sign-in did not complete.");
    if (done) done(success);
  });
}

void CloudDataManager::SignOut() {
  Games().SignOut();
  UserId.clear();
  AuthCode.clear();
}

void CloudDataManager::LoadFromCloud(AfterLoad afterLoadAction) {
  if (!isAuthenticated() || isProcessing_) return;
  StartRoutine(LoadRoutine(std::move(afterLoadAction)));
}

Routine CloudDataManager::LoadRoutine(AfterLoad afterLoadAction) {
  // Raised before the open call because the service might answer within it; raised afterwards, the
  // flag would undo that answer's reset and the wait below would not end.
  isProcessing_ = true;
  Log::Info("Loading game progress from the cloud.");
  Ref<CloudDataManager> self(this);
  Games().OpenWithAutomaticConflictResolution(
      saveFileName_, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
      [self](SavedGameRequestStatus status, const SavedGameMetadata& metadata) {
        if (auto* me = self.Get()) me->OnFileOpenToLoad(status, metadata);
      });
  // The callbacks clear the flag on failure as well as on success, so a refused open or read also
  // ends the wait.
  co_await WaitUntil([this] { return !isProcessing_; });
  if (afterLoadAction) afterLoadAction(loadedData_);
}

void CloudDataManager::OnFileOpenToLoad(SavedGameRequestStatus status, const SavedGameMetadata& metadata) {
  if (status != SavedGameRequestStatus::Success) {
    Log::Warning("Error opening Saved Game{}", SavedGameRequestStatusName(status));
    isProcessing_ = false;
    return;
  }
  Ref<CloudDataManager> self(this);
  // The open only yields metadata; the content takes this second request, and the busy flag stays
  // up until OnGameLoad has its answer.
  Games().ReadBinaryData(metadata, [self](SavedGameRequestStatus s, const std::optional<std::vector<uint8_t>>& bytes) {
    if (auto* me = self.Get()) me->OnGameLoad(s, bytes);
  });
}

void CloudDataManager::OnGameLoad(SavedGameRequestStatus status, const std::optional<std::vector<uint8_t>>& bytes) {
  if (status == SavedGameRequestStatus::Success) {
    if (!bytes) Log::Info("No Data saved to the cloud");
    else loadedData_.assign(bytes->begin(), bytes->end());
  } else {
    Log::Warning("Error reading Saved Game{}", SavedGameRequestStatusName(status));
  }
  isProcessing_ = false;
}

void CloudDataManager::SaveToCloud(const std::string& dataToSave) {
  if (!isAuthenticated()) return;
  // The commit happens in a later callback, so the text waits here until OnFileOpenToSave turns it
  // into bytes.
  loadedData_ = dataToSave;
  isProcessing_ = true;
  Ref<CloudDataManager> self(this);
  Games().OpenWithAutomaticConflictResolution(
      saveFileName_, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
      [self](SavedGameRequestStatus status, const SavedGameMetadata& metadata) {
        if (auto* me = self.Get()) me->OnFileOpenToSave(status, metadata);
      });
}

void CloudDataManager::OnFileOpenToSave(SavedGameRequestStatus status, const SavedGameMetadata& metadata) {
  if (status != SavedGameRequestStatus::Success) {
    Log::Warning("Error opening Saved Game{}", SavedGameRequestStatusName(status));
    isProcessing_ = false;
    return;
  }
  std::vector<uint8_t> bytes(loadedData_.begin(), loadedData_.end());
  Ref<CloudDataManager> self(this);
  // The metadata from the open names the saved game to commit to, which is why a save has to open
  // it first.
  Games().CommitUpdate(metadata, SavedGameMetadataUpdate{}, std::move(bytes),
                       [self](SavedGameRequestStatus s, const SavedGameMetadata& m) {
                         if (auto* me = self.Get()) me->OnGameSave(s, m);
                       });
}

void CloudDataManager::OnGameSave(SavedGameRequestStatus status, const SavedGameMetadata&) {
  if (status != SavedGameRequestStatus::Success)
    Log::Warning("Error Saving{}", SavedGameRequestStatusName(status));
  // A failed save is only logged, not repeated; the flag comes down either way so that later loads
  // are not refused.
  isProcessing_ = false;
}

void CloudDataManager::SubmitScore(int score) {
  if (!isAuthenticated()) return;
  Games().ReportScore(score, LeaderboardId(), [](bool) {});
}

void CloudDataManager::ShowLeaderboard() {
  if (!isAuthenticated()) {
    Login();
    return;
  }
  // The score is sent before the board is opened, and its result is ignored, so a failed report
  // does not keep the board closed.
  Games().ReportScore(GameData::Ins()->prefData.highScore, LeaderboardId(), [](bool) {});
  Games().ShowLeaderboardUI(LeaderboardId());
}

}  // namespace vellaby
