#include "services/firebase_controller.h"

#include "platform/core/log.h"
#include "platform/online/online_services.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "services/cloud_data_manager.h"

namespace vellaby {

FirebaseApp& FirebaseController::App() { return Engine::Current().Service<OnlineServices>().Firebase(); }

void FirebaseController::Awake() {
  Singleton::Awake();
  if (Find() == this) CloudBackup::Install(this);
}

void FirebaseController::OnDestroy() {
  if (&CloudBackup::Current() == static_cast<CloudBackup*>(this)) CloudBackup::Install(nullptr);
}

void FirebaseController::FallBackToLocal() {
  GameData* data = GameData::Ins();
  if (data->isDataReady) return;  // a later sign-in of this run: the data is already in place
  Log::Warning("the cloud copy of the player data cannot be used in this run; the game goes on "
               "with the local copy");
  data->LoadLocal();
  data->isDataReady = true;
}

void FirebaseController::AuthInit(const std::string& authCode) {
  Ref<FirebaseController> self(this);
  App().CheckAndFixDependenciesAsync([self, authCode](DependencyStatus status) {
    FirebaseController* me = self.Get();
    if (!me) return;
    me->dependencyStatus = status;
    if (status != DependencyStatus::Available) {
      Log::Error("Could not resolve all Firebase dependencies: {}", DependencyStatusName(status));
      me->FallBackToLocal();
      return;
    }
    me->_db = &App().DefaultInstance();
    me->StartRoutine(me->GetTokenAsync());
    IdpCredential credential = CloudDataManager::Games().FirebaseCredential(authCode);
    App().Auth().SignInWithCredential(credential, [self](const AuthResult& result) {
      FirebaseController* signedIn = self.Get();
      if (!signedIn) return;
      if (result.outcome == AuthResult::Outcome::Canceled) {
        Log::Error("SignInWithCredentialAsync was canceled.");
        signedIn->FallBackToLocal();
        return;
      }
      if (result.outcome == AuthResult::Outcome::Faulted) {
        Log::Error("SignInWithCredentialAsync encountered an error: {}", result.error);
        signedIn->FallBackToLocal();
        return;
      }
      Log::Info("User signed in successfully: {} ({})", result.user.displayName, result.user.userId);
      signedIn->isFirebaseAuthed = true;
      GameData::Ins()->AsyncData([self](std::function<void(std::optional<std::string>)> done) {
        if (FirebaseController* reader = self.Get()) reader->FBLoadJson(std::move(done));
        else done(std::nullopt);
      });
    });
  });
}

void FirebaseController::Init() {
  Ref<FirebaseController> self(this);
  App().CheckAndFixDependenciesAsync([self](DependencyStatus status) {
    FirebaseController* me = self.Get();
    if (!me) return;
    me->dependencyStatus = status;
    if (status == DependencyStatus::Available) me->StartRoutine(me->GetTokenAsync());
    else Log::Error("Could not resolve all Firebase dependencies: {}", DependencyStatusName(status));
  });
}

Routine FirebaseController::GetTokenAsync() {
  auto finished = std::make_shared<bool>(false);
  App().GetMessagingTokenAsync([finished](const std::string&) { *finished = true; });
  while (!*finished) co_await EndOfFrame();
  // The analytics client of this build takes no push token; the token itself is never logged.
  Log::Info("GET TOKEN ASYNC ");
}

std::string FirebaseController::UserId() const {
  return CloudDataManager::HasInstance() ? CloudDataManager::Ins()->UserId : std::string();
}

void FirebaseController::FBLoadJson(std::function<void(std::optional<std::string>)> done) {
  const std::string id = UserId();
  if (!_db || id.empty()) {
    done(std::string());
    return;
  }
  _db->GetValue(CloudPath(id), [done](const DatabaseRead& read) {
    if (!read.ok) {
      Log::Warning("the cloud record could not be read: {}", read.error);
      done(std::nullopt);
      return;
    }
    done(read.snapshot.Exists() ? read.snapshot.GetRawJsonValue() : std::string());
  });
}

void FirebaseController::SaveExists(std::function<void(bool)> done) {
  const std::string id = UserId();
  if (!_db || id.empty()) {
    done(false);
    return;
  }
  _db->GetValue(CloudPath(id), [done](const DatabaseRead& read) { done(read.ok && read.snapshot.Exists()); });
}

void FirebaseController::FBSaveJson(const std::string& json) {
  // Only once Firebase has signed the player in: a write without the account's token would at
  // best be refused, and at worst put this machine's record over one never taken in.
  const std::string id = UserId();
  if (!_db || !isFirebaseAuthed || id.empty()) return;
  _db->SetRawJsonValue(CloudPath(id), json);
}

Json FirebaseController::DumpMember(Engine& engine) {
  Json j = OnlineServices::StateOf(engine).ToJson();
  j["isFirebaseAuthed"] = HasInstance() && Ins()->isFirebaseAuthed;
  if (CloudDataManager::HasInstance()) j["userIdPresent"] = !CloudDataManager::Ins()->UserId.empty();
  j["IsCloudLoaded"] = Prefs::IsCloudLoaded();
  return j;
}

}  // namespace vellaby
