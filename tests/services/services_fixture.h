#pragma once
// The account and backup components on a headless engine: a game-service provider the test
// drives, content whose online settings the test writes, and a backup that records what it is
// handed.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/online/cloud_backup.h"
#include "platform/online/game_services.h"
#include "platform/online/online_services.h"
#include "platform/storage/pref_store.h"
#include "progress/prefs.h"
#include "progress/progress_fixture.h"
#include "services/cloud_data_manager.h"
#include "services/firebase_controller.h"

namespace vellaby::test {

/// A provider whose account, saved game and leaderboard answer as the test sets them.
class FakeGames final : public GameServices {
 public:
  using GameServices::GameServices;
  std::string_view ProviderName() const override { return "fake"; }

  bool signInSucceeds = true;
  std::string id = "g123";
  std::string code = "good-code";
  SavedGameRequestStatus openStatus = SavedGameRequestStatus::Success;
  SavedGameRequestStatus readStatus = SavedGameRequestStatus::Success;
  SavedGameRequestStatus commitStatus = SavedGameRequestStatus::Success;
  std::optional<std::vector<uint8_t>> stored;
  int signIns = 0, opens = 0;
  std::vector<std::pair<int64_t, std::string>> reported;
  std::vector<std::string> shown;

  void Authenticate(SignedIn done) override {
    ++signIns;
    Later([this, done = std::move(done)] {
      signedIn_ = signInSucceeds;
      done(signedIn_);
    });
  }
  bool IsAuthenticated() const override { return signedIn_; }
  std::string UserId() const override { return signedIn_ ? id : ""; }
  std::string ServerAuthCode() const override { return signedIn_ ? code : ""; }
  void SetSignedIn(bool v) { signedIn_ = v; }
  void SignOut() override { signedIn_ = false; }

  void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource, ConflictResolutionStrategy,
                                           Opened done) override {
    ++opens;
    SavedGameMetadata m;
    m.filename = filename;
    m.isOpen = openStatus == SavedGameRequestStatus::Success;
    Later([s = openStatus, m, done = std::move(done)] { done(s, m); });
  }
  void ReadBinaryData(const SavedGameMetadata&, Read done) override {
    Later([this, done = std::move(done)] { done(readStatus, stored); });
  }
  void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate&, std::vector<uint8_t> bytes,
                    Opened done) override {
    if (commitStatus == SavedGameRequestStatus::Success) stored = bytes;
    Later([s = commitStatus, game, done = std::move(done)] { done(s, game); });
  }
  void ReportScore(int64_t score, const std::string& leaderboardId, Reported done) override {
    reported.emplace_back(score, leaderboardId);
    Later([done = std::move(done)] { done(true); });
  }
  void ShowLeaderboardUI(const std::string& leaderboardId) override { shown.push_back(leaderboardId); }

 private:
  bool signedIn_ = false;
};

/// A backup that keeps every text it is handed, for a user id the test sets.
struct RecordingBackup : CloudBackup {
  std::string id;
  std::vector<std::string> written;
  std::string UserId() const override { return id; }
  void FBSaveJson(const std::string& json) override { written.push_back(json); }
};

class ServicesTest : public ProgressTest {
 protected:
  ~ServicesTest() override { CloudBackup::Install(nullptr); }

  /// Points the content at a copy of the real one whose config/online.json is `onlineJson`;
  /// call before anything uses the online services.
  void UseOnlineSettings(const std::string& onlineJson) {
    namespace fs = std::filesystem;
    const fs::path source = VELLABY_SOURCE_CONTENT;
    const fs::path root = fs::path(TempDir()) / "content";
    fs::create_directories(root / "config");
    for (const auto& e : fs::directory_iterator(source))
      if (e.path().filename() != "config") fs::create_directory_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(source / "config"))
      if (e.path().filename() != "online.json") fs::create_symlink(e.path(), root / "config" / e.path().filename());
    WriteTemp("content/config/online.json", onlineJson);
    engine.resources().SetRoot(root.string());
    engine.resources().ClearCache();
  }

  FakeGames& InstallFakeGames() {
    auto games = std::make_unique<FakeGames>(engine.mainThread());
    FakeGames& ref = *games;
    engine.Service<OnlineServices>().InstallGames(std::move(games));
    return ref;
  }

  /// The run's start-up: the player data and the two account singletons, as the scenes place them.
  void Boot() {
    MakeGameData();
    Spawn("FirebaseController")->AddComponent<FirebaseController>();
    Spawn("CloudDataManager")->AddComponent<CloudDataManager>();
  }
  /// Ends the run's objects, as quitting does (the store stays).
  void Quit() {
    for (auto* o : {GameData::Ins()->gameObject(), FirebaseController::Ins()->gameObject(),
                    CloudDataManager::Ins()->gameObject()})
      Destroy(o);
    Frame();
  }

  /// Runs frames (letting workers answer) until `done` or `seconds` of real time pass.
  bool FramesUntil(const std::function<bool()>& done, double seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool DataReady(double seconds = 20) {
    return FramesUntil([] { return GameData::HasInstance() && GameData::Ins()->isDataReady; }, seconds);
  }

  static PrefData RecordWithLevels(int levels, int highScore) {
    PrefData d;
    d.highScore = highScore;
    d.token = 42;
    for (int i = 0; i < levels; ++i) d.levelData.emplace_back("0_" + std::to_string(i), true, 3);
    return d;
  }
};

}  // namespace vellaby::test
