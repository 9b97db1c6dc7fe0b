/*
 * Drives a signed-in run from an auth code to a running CloudSync. AuthInit passes the dependency
 * check, then the Firebase sign-in, then StartSync, which loads the local record and wires the
 * exchange's callbacks to GameData and the preference store. Later saves return through
 * FBSaveJson, which only asks for another exchange. Asynchronous callbacks that touch the
 * controller hold a Ref and test it first, since the component may be gone when they run. _db must
 * be set before StartSync; signing out drops sync_ but leaves _db.
 */
#include "services/firebase_controller.h"

#include <openssl/rand.h>
#include <fmt/format.h>

#include <chrono>

#include "platform/core/log.h"
#include "platform/core/timer.h"
#include "platform/storage/pref_store.h"
#include "progress/skin_shop.h"
#include "progress/theme_shop.h"
#include "platform/online/online_services.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "services/cloud_data_manager.h"

namespace vellaby {

FirebaseApp& FirebaseController::App() { return Engine::Current().Service<OnlineServices>().Firebase(); }

// Installs this component only if Find() still names it after the base Awake, so a second instance
// does not replace the installed backup.
void FirebaseController::Awake() {
  Singleton::Awake();
  if (Find() == this) CloudBackup::Install(this);
}

// Uninstalls only when the current backup is this object, so destroying a duplicate leaves the
// installed one in place.
void FirebaseController::OnDestroy() {
  if (&CloudBackup::Current() == static_cast<CloudBackup*>(this)) CloudBackup::Install(nullptr);
}

// Runs on each failed sign-in step and also as the first step of StartSync. isDataReady makes
// repeats harmless: LoadLocal is not run again over a record already in play.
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
    // Set before the sign-in starts, because StartSync gives up while _db is null. The messaging
    // token routine runs alongside; the sign-in does not wait for it.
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
      // Neither the player's name nor the account id goes to the log file.
      Log::Info("User signed in successfully: {} ({})", result.user.displayName.empty() ? "-" : "<name>",
                result.user.userId.empty() ? "-" : "<id>");
      signedIn->isFirebaseAuthed = true;
      signedIn->StartSync(result.user.userId);
    });
  });
}

// Two themes with maxLevel 20 and 30 and prices 0 and 15 give themes = 2, levels = 50 and
// themePrices = {0, 15}. A missing or empty catalogue leaves the defaults, and without themes the
// price check stays off.
CloudLimits FirebaseController::Limits() {
  CloudLimits limits;
  if (ThemeShop* themes = ThemeShop::Find(); themes && !themes->items.empty()) {
    limits.themes = static_cast<int>(themes->items.size());
    // The default of 2000 has to go before summing, or the example above would allow 2050 levels.
    limits.levels = 0;
    for (auto& item : themes->items) {
      limits.levels += item.maxLevel;
      limits.themePrices.push_back(item.price);
    }
  }
  if (SkinShop* skins = SkinShop::Find(); skins && !skins->skins.empty())
    limits.skins = static_cast<int>(skins->skins.size());
  return limits;
}

SyncState FirebaseController::LoadSyncState() {
  // Exceptions are off, so empty or broken stored text yields a discarded Json value instead of
  // throwing.
  SyncState state = SyncState::FromJson(Json::parse(CPlayerPrefs::GetString(kSyncStateKey), nullptr, false));
  if (state.installId.empty()) {
    unsigned char raw[12];
    if (RAND_bytes(raw, sizeof raw) != 1) {
      // Without randomness two installations could share an id and count each other's coins.
      Log::Error("no random installation id could be made; the cloud exchange waits for one");
      return state;
    }
    // Two digits per byte, 24 in all. Without the padding, bytes 01 23 and 12 03 would both read
    // "123" and different ids could collide.
    for (unsigned char b : raw) state.installId += fmt::format("{:02x}", b);
    // Stored at once, so the next load finds this id instead of making another and splitting this
    // installation's coin counts.
    StoreSyncState(state);
  }
  return state;
}

void FirebaseController::StoreSyncState(const SyncState& state) {
  CPlayerPrefs::SetString(kSyncStateKey, state.ToJson().dump());
}

void FirebaseController::StartSync(const std::string& firebaseUid) {
  if (!_db || firebaseUid.empty() || LoadSyncState().installId.empty()) return;
  FallBackToLocal();  // the local record is the starting point; the exchange joins the cloud's in
  CloudSync::Host host;
  host.record = [] { return GameData::Ins()->prefData; };
  Ref<FirebaseController> self(this);
  // SaveData can reach FBSaveJson; applying_ is up around it so that a save made by the exchange
  // does not request a further exchange. The Ref is resolved again afterwards because the save may
  // have outlived the controller. Listeners are told last, once the joined record is in place.
  host.apply = [self](const PrefData& joined) {
    GameData* data = GameData::Ins();
    data->prefData = joined;
    if (FirebaseController* me = self.Get()) me->applying_ = true;
    data->SaveData();
    if (FirebaseController* me = self.Get()) me->applying_ = false;
    data->OnDataCloudLoaded.Invoke();
  };
  host.loadState = [] { return LoadSyncState(); };
  host.storeState = [](const SyncState& state) {
    StoreSyncState(state);
    if (state.joined && !Prefs::IsCloudLoaded()) Prefs::SetIsCloudLoaded(true);
  };
  host.nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  host.keepAside = [](const std::string& text, const std::string&) {
    auto kept = PlayerPrefs::Store().KeepString(kCloudUnsoundKey, CPlayerPrefs::StoredForm(kCloudUnsoundKey, text));
    if (kept) Log::Info("the unsound cloud value was kept under \"{}\"", *kept);
  };
  // If the controller is gone the step is dropped, and the back-off ends there.
  host.after = [self](double seconds, std::function<void()> step) {
    if (FirebaseController* me = self.Get()) Timer::Schedule(me, static_cast<float>(seconds), std::move(step), {}, true);
  };
  host.unauthorized = [](std::function<void()> retry) {
    // The database refused the token: refresh it and try the request once more.
    App().Auth().InvalidateIdToken();
    retry();
  };
  App().Auth().SetSignedOutListener([self](const std::string&) {
    if (FirebaseController* me = self.Get()) me->OnSignedOut();
  });
  // Without a game-service id the path must be empty, since CloudPath("") would name the bare
  // "game_data" node.
  const std::string legacy = UserId().empty() ? std::string() : CloudPath(UserId());
  // A repeated sign-in replaces the earlier exchange here. sync_ is assigned before Sync() runs,
  // so callbacks find the new one.
  sync_ = std::make_unique<CloudSync>(*_db, AccountPath(firebaseUid), legacy, std::move(host), Limits());
  sync_->Sync();
}

void FirebaseController::OnSignedOut() {
  // Every flag says so: no exchange, no Firebase account, no mirrored saves.
  isFirebaseAuthed = false;
  sync_.reset();
}

// Calls OnSignedOut itself as well as through the listener, so the state is down on return
// whenever the listener fires; a second pass changes nothing.
void FirebaseController::SignOut() {
  App().Auth().SignOut();
  OnSignedOut();
  if (CloudDataManager::HasInstance()) CloudDataManager::Ins()->SignOut();
  Log::Info("signed out of the cloud backup");
}

// Checks the libraries and fetches the messaging token only. _db stays unset on this path, so
// cloud reads and saves do nothing.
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
  // Shared with the callback, which can then still write the flag if the routine has been dropped.
  auto finished = std::make_shared<bool>(false);
  App().GetMessagingTokenAsync([finished](const std::string&) { *finished = true; });
  while (!*finished) co_await EndOfFrame();
  // The analytics client of this build takes no push token; the token itself is never logged.
  Log::Info("GET TOKEN ASYNC ");
}

std::string FirebaseController::UserId() const {
  return CloudDataManager::HasInstance() ? CloudDataManager::Ins()->UserId : std::string();
}

// Reads the path built from the game-service id, not the Firebase account's. Without a database or
// id, done runs before this returns and gets an empty string, as for an absent record; only a
// failed read gives nullopt.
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

// A failed read and an absent record both give false; FBLoadJson tells them apart.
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
  // Every save is an exchange: read, join, write only over what was read.
  (void)json;
  // The text is unused because the exchange fetches the current record through host.record. A save
  // during a running exchange queues one more.
  if (!_db || !isFirebaseAuthed || !sync_ || applying_) return;
  sync_->Sync();
}

Json FirebaseController::DumpMember(Engine& engine) {
  Json j = OnlineServices::StateOf(engine).ToJson();
  j["isFirebaseAuthed"] = HasInstance() && Ins()->isFirebaseAuthed;
  if (CloudDataManager::HasInstance()) j["userIdPresent"] = !CloudDataManager::Ins()->UserId.empty();
  j["IsCloudLoaded"] = Prefs::IsCloudLoaded();
  CloudSync* sync = HasInstance() ? Ins()->Sync() : nullptr;
  Json s = {{"active", sync != nullptr}};
  if (sync) {
    s["busy"] = sync->busy();
    s["synced"] = sync->synced();
    s["pending"] = sync->pending();
    s["reads"] = sync->stats().reads;
    s["writes"] = sync->stats().writes;
    s["conflicts"] = sync->stats().conflicts;
    s["failures"] = sync->stats().failures;
    s["setAside"] = sync->stats().setAside;
  } else {
    // Parsed directly because LoadSyncState could create and store an id, and a dump should change
    // nothing. A join owed from an earlier run still shows here.
    s["pending"] = SyncState::FromJson(Json::parse(CPlayerPrefs::GetString(kSyncStateKey), nullptr, false)).pending;
  }
  j["cloudSync"] = s;
  return j;
}

}  // namespace vellaby
