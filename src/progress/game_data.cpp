#include "progress/game_data.h"

#include <algorithm>
#include <memory>

#include "platform/core/log.h"
#include "platform/online/cloud_backup.h"
#include "platform/storage/first_run_language.h"
#include "platform/storage/pref_store.h"
#include "progress/prefs.h"

namespace vellaby {

namespace {

Routine MakeEntriesOnceReady(std::function<void()> makeEntries) {
  // Working on the fresh record before the start-up load would save over the player's progress.
  co_await WaitUntil([] { return GameData::Ins()->isDataReady; });
  makeEntries();
  GameData::Ins()->SaveData();
}

}  // namespace

void GameData::Init() {
  m_dataLoaded = true;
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

void GameData::SaveData() {
  if (!m_dataLoaded) {
    if (CPlayerPrefs::HasKey(PrefConstants::GAME_DATA))
      Log::Warning("the player data was not saved: it has not been loaded yet, and saving now "
                   "would replace the stored record with a blank one");
    else
      Log::Warning("the player data was not saved: it has not been loaded yet, and a blank record "
                   "saved now would be taken for the player's progress at the next start");
    return;
  }
  if (!m_storeClaimed && !ClaimStoredRecord()) return;
  std::string text = WriteSaveText(prefData);
  Prefs::SetGameData(text);
  CloudBackup& cloud = CloudBackup::Current();
  if (!cloud.UserId().empty()) cloud.FBSaveJson(text);
}

bool GameData::ClaimStoredRecord() {
  const std::string key = PrefConstants::GAME_DATA;
  if (!CPlayerPrefs::HasKey(key)) return m_storeClaimed = true;
  std::string why;
  auto text = CPlayerPrefs::TryGetString(key, &why);
  if (text && text->empty()) return m_storeClaimed = true;
  if (text && ReadSaveText(*text, &why)) {
    Log::Warning("the player data was not saved: the record stored under \"{}\" was not loaded in "
                 "this run, and saving would replace it; it is left as it is",
                 key);
    return false;
  }
  if (!text) why = "the stored value " + why;
  auto kept = PlayerPrefs::Store().KeepCopy(key, kUnreadableKey);
  if (!kept) {
    Log::Error("the player data was not saved: the stored record under \"{}\" cannot be read, {}, "
               "and a copy of it could not be kept, so it is left as it is",
               key, why);
    return false;
  }
  Log::Warning("the stored player data could not be read, {}; it was kept under \"{}\"", why, *kept);
  return m_storeClaimed = true;
}

bool GameData::ApplyText(const std::string& data, std::string* error) {
  auto loaded = ReadSaveText(data, error);
  if (!loaded) return false;
  NormaliseRecord(*loaded);
  prefData = std::move(*loaded);
  m_dataLoaded = true;
  m_storeClaimed = true;  // the caller chose this record over whatever is stored
  return true;
}

void GameData::LoadData(const std::string& data) {
  if (data.empty()) {
    m_dataLoaded = true;
    return;
  }
  std::string error;
  if (ApplyText(data, &error)) return;
  if (m_dataLoaded) {
    Log::Warning("the save text was not loaded, {}; the player data stays as it was", error);
    return;
  }
  // Nothing is in place yet: without a record the whole run would save nothing. The text is
  // kept in the form "game_data" would hold it; when it is what the store holds, the stored
  // record is that copy, and may be saved over.
  const std::string stored = CPlayerPrefs::StoredForm(PrefConstants::GAME_DATA, data);
  auto kept = PlayerPrefs::Store().KeepString(kUnreadableKey, stored);
  if (kept && PlayerPrefs::Store().KindOf(PrefConstants::GAME_DATA) == PrefStore::Kind::String &&
      PlayerPrefs::GetString(PrefConstants::GAME_DATA) == stored)
    m_storeClaimed = true;
  Log::Warning("the save text was not loaded, {}; {}the game starts from first-run defaults", error,
               kept ? "it was kept under \"" + *kept + "\" and " : std::string());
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
    // Each occurrence gets its own copy, so a second bad record never replaces the first.
    auto kept = PlayerPrefs::Store().KeepCopy(key, kUnreadableKey);
    m_storeClaimed = kept.has_value();
    Log::Warning("the stored save text was not loaded, {}; {}the game starts from first-run "
                 "defaults",
                 error, kept ? "it was kept under \"" + *kept + "\" and " : std::string());
  } else if (!loaded) {
    m_storeClaimed = true;  // nothing, or an empty text, is stored
  }
  // A stored record wins over the first-run flag: the flag stays set until the home screen has
  // run, and a start straight into a level must not reset what was won there.
  if (!loaded) {
    if (unreadable || Prefs::IsFirstTime()) Init();
    else m_dataLoaded = true;  // nothing stored after the first run: the fresh record stays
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
  const unsigned int ticket = ++m_cloudTicket;
  m_cloudLoadDone = false;
  Ref<GameData> self(this);
  load([self, ticket](std::optional<std::string> text) {
    GameData* me = self.Get();
    if (!me || ticket != me->m_cloudTicket) return;  // gone, or a newer load took over
    me->m_cloudReadFailed = !text.has_value();
    me->m_data = text.value_or(std::string());
    me->m_cloudLoadDone = true;
  });
  co_await WaitUntil([this] { return m_cloudLoadDone; });
  if (_OnDataLoaded) _OnDataLoaded();
  OnDataCloudLoaded.Invoke();
}

bool GameData::KeepLocalBeforeCloud() {
  const std::string key = PrefConstants::GAME_DATA;
  if (!CPlayerPrefs::HasKey(key)) return true;
  std::string why;
  auto text = CPlayerPrefs::TryGetString(key, &why);
  if (text && (text->empty() || *text == m_data)) return true;
  const bool readable = text && ReadSaveText(*text, &why);
  if (!text) why = "the stored value " + why;
  auto kept = PlayerPrefs::Store().KeepCopy(key, readable ? kReplacedKey : kUnreadableKey);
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
    Log::Info("the player data stored here was kept under \"{}\" before the cloud copy took its place",
              *kept);
  else
    Log::Warning("the stored player data could not be read, {}; it was kept under \"{}\" before "
                 "the cloud copy took its place",
                 why, *kept);
  return true;
}

void GameData::OnFirstCloudLoad() {
  // A read that failed tells nothing of the cloud record, so this installation has still not
  // taken it: the next start asks again. Meanwhile the run goes on with the local copy.
  if (m_cloudReadFailed) {
    Log::Warning("the cloud copy of the player data could not be read; the game goes on with the "
                 "local copy");
    LoadLocal();
    isDataReady = true;
    return;
  }
  if (m_data.empty()) {
    LoadLocal();
  } else {
    std::string error;
    if (!ReadSaveText(m_data, &error)) {
      // Never let a text that does not read replace the local copy; keep it for recovery by
      // hand, in the form "game_data" would have held it.
      auto kept = PlayerPrefs::Store().KeepString(
          kUnreadableKey, CPlayerPrefs::StoredForm(PrefConstants::GAME_DATA, m_data));
      Log::Warning("the cloud copy of the player data is not a save record, {}; {}the game goes on "
                   "with the local copy",
                   error, kept ? "it was kept under \"" + *kept + "\" and " : std::string());
      LoadLocal();
      isDataReady = true;
      return;
    }
    LoadData(m_data);
    // The cloud copy replaces the local one here; whatever was stored here is kept first, and is
    // never written over without its copy.
    if (KeepLocalBeforeCloud()) Prefs::SetGameData(m_data);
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
