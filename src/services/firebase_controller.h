#pragma once
// FirebaseController: the player's Firebase account and the cloud record. After a game-service
// sign-in it checks the Firebase libraries, opens the database, signs in to Firebase with the
// provider's credential and then lets GameData decide which copy of the player data wins. It is
// the installed CloudBackup, so every save reaches the cloud record while a user id is known.
//
// Wherever the signed-in start-up cannot go on (libraries unavailable, the Firebase sign-in
// refused, the read failed), the run falls back to the local copy and the data is marked ready,
// so the loading bar never waits for an answer that will not come.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/json.h"
#include "platform/core/routine.h"
#include "platform/online/cloud_backup.h"
#include "platform/online/firebase_app.h"
#include "platform/online/realtime_database.h"
#include "progress/singleton.h"
#include "services/cloud_sync.h"

namespace vellaby {

class FirebaseController : public Singleton<FirebaseController>, public CloudBackup {
  VELLABY_COMPONENT(FirebaseController)

 public:
  bool isFirebaseAuthed = false;
  DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;

  /// The database, once the dependency check has passed on the signed-in path; else null.
  RealtimeDatabase* Db() const { return _db; }

  void AuthInit(const std::string& authCode);
  /// Signs the player out of Firebase and the game service; the local record stays as it is.
  void SignOut();
  void Init();
  Routine GetTokenAsync();

  /// Where records were kept before they moved under the Firebase account: "game_data" directly
  /// followed by the game-service id. Read once, when the account's own record is missing.
  static std::string CloudPath(const std::string& userId) { return "game_data" + userId; }
  /// The player's record under the Firebase account, which the database rules protect.
  static std::string AccountPath(const std::string& firebaseUid) { return "users/" + firebaseUid; }
  /// The exchange with the cloud record, once Firebase has signed the player in; else null.
  CloudSync* Sync() const { return sync_.get(); }
  /// What a sound cloud record may hold, from the catalogues of this build.
  static CloudLimits Limits();
  /// The preference key of the exchange's own state (the installation's coin counts).
  static constexpr const char* kSyncStateKey = "cloud_sync";
  /// Unsound cloud values are kept under this name, a dash and the time.
  static constexpr const char* kCloudUnsoundKey = "game_data_cloud_unsound";
  /// Reads the cloud record: its JSON text, empty when there is none, nothing when the read
  /// failed or there is no database or user id.
  void FBLoadJson(std::function<void(std::optional<std::string>)> done);
  /// Whether a cloud record exists; false without a database or on a failed read.
  void SaveExists(std::function<void(bool)> done);

  // CloudBackup
  std::string UserId() const override;
  void FBSaveJson(const std::string& json) override;

  /// The "online" member of the state dump, as far as the account goes (never an id or token).
  static Json DumpMember(Engine& engine);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static FirebaseApp& App();
  /// The local path of a signed-out run, for a signed-in start-up that cannot go on.
  void FallBackToLocal();

  /// Starts keeping the record in step with the account's cloud record.
  void StartSync(const std::string& firebaseUid);
  void OnSignedOut();
  static SyncState LoadSyncState();
  static void StoreSyncState(const SyncState& state);

  RealtimeDatabase* _db = nullptr;  // owned by the engine's online services, which outlive us
  std::unique_ptr<CloudSync> sync_;
  bool applying_ = false;
};

}  // namespace vellaby
