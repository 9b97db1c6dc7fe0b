#include "progress/game_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/core/engine_slot.h"
#include "platform/core/log.h"
#include "platform/online/cloud_backup.h"
#include "platform/storage/first_run_language.h"
#include "platform/storage/pref_store.h"
#include "progress/prefs.h"

namespace vellaby {

namespace {

struct SaveFailedSlot {
  GameData::SaveFailedDoor show;
};

// --- kept copies ---

/// A copy kept aside, or the copy of the same value that was there already.
struct Kept {
  std::string key;
  bool already = false;
  explicit operator bool() const { return !key.empty(); }
  /// "it was kept under "<key>"" for a log line; empty when nothing could be kept.
  std::string Said() const {
    if (key.empty()) return {};
    return fmt::format("it {} under \"{}\"", already ? "is already kept" : "was kept", key);
  }
};

/// Age order of a kept copy from its key: its time stamp, then its number within that second.
std::pair<std::string, int> AgeOf(const std::string& key) {
  std::string rest;
  for (const char* prefix : {GameData::kUnreadableCloudKey, GameData::kUnreadableKey, GameData::kReplacedKey}) {
    const std::string p = std::string(prefix) + "-";
    if (key.rfind(p, 0) == 0) {
      rest = key.substr(p.size());
      break;
    }
  }
  size_t dash = rest.find('-');
  int n = 1;
  if (dash != std::string::npos) n = std::atoi(rest.c_str() + dash + 1);
  return {rest.substr(0, dash), n};
}

bool IsCloudCopy(const std::string& key) {
  return key.rfind(std::string(GameData::kUnreadableCloudKey) + "-", 0) == 0;
}

/// Every kept copy of the record, oldest first.
std::vector<std::string> KeptCopies(PrefStore& store) {
  std::vector<std::string> keys = store.KeysUnder(GameData::kUnreadableKey);  // cloud ones too
  for (auto& k : store.KeysUnder(GameData::kReplacedKey)) keys.push_back(std::move(k));
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::string& a, const std::string& b) { return AgeOf(a) < AgeOf(b); });
  return keys;
}

std::optional<std::string> AlreadyKept(PrefStore& store, const PrefStore::Stored& value) {
  if (auto k = store.FindUnder(GameData::kUnreadableKey, value)) return k;
  return store.FindUnder(GameData::kReplacedKey, value);
}

/// Drops the oldest copies beyond the bound; the newest copy of what was stored here stays,
/// and so does `fresh`, the one just kept.
void DropOldCopies(PrefStore& store, const std::string& fresh) {
  std::vector<std::string> keys = KeptCopies(store);
  std::string newestLocal;
  for (const auto& k : keys)
    if (!IsCloudCopy(k)) newestLocal = k;
  size_t count = keys.size();
  for (const auto& k : keys) {
    if (count <= static_cast<size_t>(GameData::kMaxKeptCopies)) break;
    if (k == newestLocal || k == fresh) continue;
    if (store.DeleteKey(k)) {
      --count;
      Log::Info("the kept copy \"{}\" was dropped: at most {} are kept", k, GameData::kMaxKeptCopies);
    }
  }
}

/// Keeps the value stored under "game_data" aside under `prefix`, unless a copy of it is kept
/// already.
Kept KeepStored(const std::string& prefix) {
  PrefStore& store = PlayerPrefs::Store();
  auto raw = store.Raw(PrefConstants::GAME_DATA);
  if (!raw) return {};
  if (auto same = AlreadyKept(store, *raw)) return Kept{*same, true};
  auto key = store.KeepCopy(PrefConstants::GAME_DATA, prefix);
  if (!key) return {};
  DropOldCopies(store, *key);
  return Kept{*key, false};
}

/// Keeps `stored` (a value in the form "game_data" holds) aside under `prefix`, unless a copy
/// of it is kept already.
Kept KeepText(const std::string& prefix, const std::string& stored) {
  PrefStore& store = PlayerPrefs::Store();
  if (auto same = AlreadyKept(store, PrefStore::AsText(stored))) return Kept{*same, true};
  auto key = store.KeepString(prefix, stored);
  if (!key) return {};
  DropOldCopies(store, *key);
  return Kept{*key, false};
}

Routine MakeEntriesOnceReady(std::function<void()> makeEntries) {
  // Working on the fresh record before the start-up load would save over the player's progress.
  co_await WaitUntil([] { return GameData::Ins()->isDataReady; });
  makeEntries();
  GameData::Ins()->SaveData();
}

}  // namespace

void GameData::Init() {
  dataLoaded_ = true;
  prefData.musicVol = 0.8f;
  prefData.soundVol = 1.0f;
  prefData.language = static_cast<int>(FirstRunLanguage());
  OnInit.Invoke();
  SaveData();
}

void GameData::MakeEntriesWhenReady(Component& host, std::function<void()> makeEntries) {
  if (Ins()->isDataReady) {
    makeEntries();
    Ins()->SaveData();
    return;
  }
  host.StartRoutine(MakeEntriesOnceReady(std::move(makeEntries)));
}

bool GameData::SaveData() {
  if (!dataLoaded_) {
    if (CPlayerPrefs::HasKey(PrefConstants::GAME_DATA))
      Log::Warning("the player data was not saved: it has not been loaded yet, and saving now "
                   "would replace the stored record with a blank one");
    else
      Log::Warning("the player data was not saved: it has not been loaded yet, and a blank record "
                   "saved now would be taken for the player's progress at the next start");
    return false;
  }
  if (!storeClaimed_ && !ClaimStoredRecord()) return false;
  std::string text = WriteSaveText(prefData);
  const bool stored = StoreText(text);
  CloudBackup& cloud = CloudBackup::Current();
  if (!cloud.UserId().empty()) cloud.FBSaveJson(text);
  return stored;
}

bool GameData::StoreText(const std::string& text) {
  if (Prefs::SetGameData(text)) {
    if (pendingText_)
      Log::Info("the player data was saved after {} failed attempt{}", spellFailures_,
                spellFailures_ == 1 ? "" : "s");
    pendingText_.reset();
    spellFailures_ = 0;
    playerTold_ = false;  // a later spell of failures is told again
    return true;
  }
  const bool firstOfSpell = !pendingText_;
  pendingText_ = text;
  ++failedSaves_;
  ++spellFailures_;
  lastSaveFailure_ = PlayerPrefs::Store().lastWriteFailure();
  if (lastSaveFailure_.empty()) lastSaveFailure_ = "the store did not take it";
  if (firstOfSpell)
    Log::Error("the player data could not be saved: {}; what was saved before is unchanged, and the "
               "record is kept in memory and saved again at the next save, every {:g} s and as the "
               "game closes",
               lastSaveFailure_, kRetrySeconds);
  TellPlayerSaveFailed();
  if (!retrying_) {
    retrying_ = true;
    StartRoutine(RetrySaves());
  }
  return false;
}

bool GameData::RetryPendingSave() {
  if (!pendingText_) return true;
  const std::string text = *pendingText_;
  return StoreText(text);
}

Routine GameData::RetrySaves() {
  while (pendingText_) {
    co_await WaitRealSeconds(kRetrySeconds);
    RetryPendingSave();
  }
  retrying_ = false;
}

void GameData::TellPlayerSaveFailed() {
  if (playerTold_) return;
  const bool full = PlayerPrefs::Store().lastWriteFoundDiskFull();
  const std::string key = full ? kDiskFullMessageKey : "";
  const std::string text = full ? std::string(kDiskFullMessage)
                                : "Your progress could not be saved: " + lastSaveFailure_;
  auto& door = CurrentSlot<SaveFailedSlot>().show;
  if (door && door(key, text)) {
    playerTold_ = true;
    ++playerToldCount_;
  } else {
    Log::Info("toast: {}", text);
  }
}

void GameData::InstallSaveFailedDoor(SaveFailedDoor door) {
  CurrentSlot<SaveFailedSlot>().show = std::move(door);
}

void GameData::OnDestroy() {
  // The last chance: the store is still open while the game's services go.
  if (!pendingText_ || RetryPendingSave()) return;
  Log::Error("the player data could not be saved as the game closed: {}; what was won since the "
             "last save that landed is lost",
             lastSaveFailure_);
}

Json GameData::DumpMember() {
  GameData* d = Find();
  if (!d) return nullptr;
  return {{"pending", d->pendingText_.has_value()},
          {"failedSaves", d->failedSaves_},
          {"lastFailure", d->lastSaveFailure_.empty() ? Json(nullptr) : Json(d->lastSaveFailure_)},
          {"playerTold", d->playerToldCount_}};
}

bool GameData::ClaimStoredRecord() {
  const std::string key = PrefConstants::GAME_DATA;
  if (!CPlayerPrefs::HasKey(key)) return storeClaimed_ = true;
  std::string why;
  auto text = CPlayerPrefs::TryGetString(key, &why);
  if (text && text->empty()) return storeClaimed_ = true;
  if (text && ReadSaveText(*text, &why)) {
    Log::Warning("the player data was not saved: the record stored under \"{}\" was not loaded in "
                 "this run, and saving would replace it; it is left as it is",
                 key);
    return false;
  }
  if (!text) why = "the stored value " + why;
  Kept kept = KeepStored(kUnreadableKey);
  if (!kept) {
    Log::Error("the player data was not saved: the stored record under \"{}\" cannot be read, {}, "
               "and a copy of it could not be kept, so it is left as it is",
               key, why);
    return false;
  }
  Log::Warning("the stored player data could not be read, {}; {}", why, kept.Said());
  return storeClaimed_ = true;
}

bool GameData::ApplyText(const std::string& data, std::string* error) {
  auto loaded = ReadSaveText(data, error);
  if (!loaded) return false;
  NormaliseRecord(*loaded);
  prefData = std::move(*loaded);
  dataLoaded_ = true;
  storeClaimed_ = true;  // the caller chose this record over whatever is stored
  return true;
}

void GameData::LoadData(const std::string& data) {
  if (data.empty()) {
    dataLoaded_ = true;
    return;
  }
  std::string error;
  if (ApplyText(data, &error)) return;
  if (dataLoaded_) {
    Log::Warning("the save text was not loaded, {}; the player data stays as it was", error);
    return;
  }
  // Nothing is in place yet: without a record the whole run would save nothing. The text is
  // kept in the form "game_data" would hold it; when it is what the store holds, the stored
  // record is that copy, and may be saved over.
  const std::string stored = CPlayerPrefs::StoredForm(PrefConstants::GAME_DATA, data);
  Kept kept = KeepText(kUnreadableKey, stored);
  if (kept && PlayerPrefs::Store().KindOf(PrefConstants::GAME_DATA) == PrefStore::Kind::String &&
      PlayerPrefs::GetString(PrefConstants::GAME_DATA) == stored)
    storeClaimed_ = true;
  Log::Warning("the save text was not loaded, {}; {}the game starts from first-run defaults", error,
               kept ? kept.Said() + " and " : std::string());
  Init();
}

void GameData::LoadLocal() {
  LoadStored();
  OnLocalLoaded.Invoke();
}

void GameData::LoadStored() {
  const std::string key = PrefConstants::GAME_DATA;
  bool loaded = false, unreadable = false;
  std::string error;
  if (CPlayerPrefs::HasKey(key)) {
    auto text = CPlayerPrefs::TryGetString(key, &error);
    if (!text) {
      error = "the stored value " + error;
      unreadable = true;
    } else if (!text->empty()) {
      loaded = ApplyText(*text, &error);
      unreadable = !loaded;
    }
  }
  if (unreadable) {
    // What cannot be read now may be recovered by hand later: keep it before anything saves.
    // Each distinct value is kept once, so a second bad record never replaces the first.
    Kept kept = KeepStored(kUnreadableKey);
    storeClaimed_ = static_cast<bool>(kept);
    Log::Warning("the stored save text was not loaded, {}; {}the game starts from first-run "
                 "defaults",
                 error, kept ? kept.Said() + " and " : std::string());
  } else if (!loaded) {
    storeClaimed_ = true;  // nothing, or an empty text, is stored
  }
  // A stored record wins over the first-run flag: the flag stays set until the home screen has
  // run, and a start straight into a level must not reset what was won there.
  if (!loaded) {
    if (unreadable || Prefs::IsFirstTime()) Init();
    else dataLoaded_ = true;  // nothing stored after the first run: the fresh record stays
  }
}

void GameData::FBSaveJson(const std::string& json) { CloudBackup::Current().FBSaveJson(json); }

void GameData::AsyncData(CloudLoad load) {
  if (!Prefs::IsCloudLoaded()) {
    StartRoutine(FBLoadJsonCo(std::move(load), [this] { OnFirstCloudLoad(); }));
    return;
  }
  LoadStored();
  SaveData();
  isDataReady = true;
}

Routine GameData::FBLoadJsonCo(CloudLoad load, std::function<void()> _OnDataLoaded) {
  const unsigned int ticket = ++cloudTicket_;
  cloudLoadDone_ = false;
  Ref<GameData> self(this);
  load([self, ticket](std::optional<std::string> text) {
    GameData* me = self.Get();
    if (!me || ticket != me->cloudTicket_) return;  // gone, or a newer load took over
    me->cloudReadFailed_ = !text.has_value();
    me->data_ = text.value_or(std::string());
    me->cloudLoadDone_ = true;
  });
  co_await WaitUntil([this] { return cloudLoadDone_; });
  if (_OnDataLoaded) _OnDataLoaded();
  OnDataCloudLoaded.Invoke();
}

bool GameData::KeepLocalBeforeCloud() {
  const std::string key = PrefConstants::GAME_DATA;
  if (!CPlayerPrefs::HasKey(key)) return true;
  std::string why;
  auto text = CPlayerPrefs::TryGetString(key, &why);
  if (text && (text->empty() || *text == data_)) return true;
  const bool readable = text && ReadSaveText(*text, &why);
  if (!text) why = "the stored value " + why;
  Kept kept = KeepStored(readable ? kReplacedKey : kUnreadableKey);
  if (!kept) {
    if (readable)
      Log::Warning("the player data stored here could not be kept aside, so it is left as it is; "
                   "the cloud copy is used for this run only");
    else
      Log::Warning("the stored player data could not be read, {}, and a copy of it could not be "
                   "kept, so it is left as it is; the cloud copy is used for this run only",
                   why);
    return false;
  }
  if (readable)
    Log::Info("the player data stored here was kept: {} before the cloud copy took its place",
              kept.Said());
  else
    Log::Warning("the stored player data could not be read, {}; {} before the cloud copy took its "
                 "place",
                 why, kept.Said());
  return true;
}

void GameData::OnFirstCloudLoad() {
  // A read that failed tells nothing of the cloud record, so this installation has still not
  // taken it: the next start asks again. Meanwhile the run goes on with the local copy.
  if (cloudReadFailed_) {
    Log::Warning("the cloud copy of the player data could not be read; the game goes on with the "
                 "local copy");
    LoadLocal();
    isDataReady = true;
    return;
  }
  if (data_.empty()) {
    LoadLocal();
  } else {
    std::string error;
    if (!ReadSaveText(data_, &error)) {
      // Never let a text that does not read replace the local copy; keep it for recovery by
      // hand, in the form "game_data" would have held it.
      // A cloud that keeps sending the same text has it kept once, not once a start.
      Kept kept = KeepText(kUnreadableCloudKey, CPlayerPrefs::StoredForm(PrefConstants::GAME_DATA, data_));
      Log::Warning("the cloud copy of the player data is not a save record, {}; {}the game goes on "
                   "with the local copy",
                   error, kept ? kept.Said() + " and " : std::string());
      LoadLocal();
      isDataReady = true;
      return;
    }
    LoadData(data_);
    // The cloud copy replaces the local one here; whatever was stored here is kept first, and is
    // never written over without its copy.
    if (KeepLocalBeforeCloud()) Prefs::SetGameData(data_);
  }
  Prefs::SetIsCloudLoaded(true);
  isDataReady = true;
}

BaseItemPref* GameData::GetItemPref(std::vector<BaseItemPref>& items, const std::string& id) {
  auto it = std::find_if(items.begin(), items.end(), [&](const BaseItemPref& i) { return i.id == id; });
  return it == items.end() ? nullptr : &*it;
}

void GameData::UpdateItemPref(std::vector<BaseItemPref>& items, const std::string& id,
                              bool unlocked) {
  BaseItemPref* item = GetItemPref(items, id);
  if (!item) {
    items.emplace_back(id, unlocked);
    return;
  }
  if (item->unlocked == 0) item->unlocked = unlocked ? 1 : 0;
}

TimeActionPref* GameData::GetAction(const std::string& key) {
  std::string k = key + "_time";
  auto& list = prefData.timeActions;
  auto it = std::find_if(list.begin(), list.end(), [&](const TimeActionPref& a) { return a.key == k; });
  return it == list.end() ? nullptr : &*it;
}

void GameData::UpdateAction(const std::string& key, const std::string& value) {
  if (TimeActionPref* a = GetAction(key)) {
    a->value = value;
    return;
  }
  prefData.timeActions.emplace_back(key + "_time", value);
}

LevelPref* GameData::GetLevelPref(const std::string& id) {
  auto& list = prefData.levelData;
  auto it = std::find_if(list.begin(), list.end(), [&](const LevelPref& l) { return l.id == id; });
  return it == list.end() ? nullptr : &*it;
}

void GameData::UpdateLevelPref(const std::string& id, bool unlocked, int stars) {
  LevelPref* level = GetLevelPref(id);
  if (!level) {
    prefData.levelData.emplace_back(id, unlocked, stars);
    return;
  }
  if (level->unlocked == 0) level->unlocked = unlocked ? 1 : 0;
  level->stars = std::max(level->stars, stars);
}

void GameData::UpdateLevelPref(const std::string& id, int stars) {
  if (LevelPref* level = GetLevelPref(id)) level->stars = std::max(level->stars, stars);
}

bool GameData::SpendToken(int price) {
  if (price < 0 || !IsEnoughToken(price)) return false;
  prefData.token -= price;  // 0 <= price <= token: no wrap
  return true;
}

void GameData::SetBestScore(int score) { prefData.highScore = std::max(prefData.highScore, score); }

int GameData::TotalStarts(int themId, int totalLevel, int maxLevel) const {
  const auto& list = prefData.levelData;
  if (list.empty() || totalLevel <= 0) return 0;
  long long start = static_cast<long long>(themId) * maxLevel;
  long long end = start + totalLevel;
  long long sum = 0;
  for (long long p = std::max(start, 0LL); p < end && p < static_cast<long long>(list.size()); ++p) {
    const LevelPref& l = list[static_cast<size_t>(p)];
    if (l.unlocked == 1) sum += l.stars;
  }
  return static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace vellaby
