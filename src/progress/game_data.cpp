#include "progress/game_data.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "progress/prefs.h"
#include "platform/online/cloud_backup.h"

namespace vellaby {

void GameData::Init() {
  m_dataLoaded = true;
  prefData.musicVol = 0.8f;
  prefData.soundVol = 1.0f;
  OnInit.Invoke();
  SaveData();
}

void GameData::SaveData() {
  if (!m_dataLoaded) {
    Log::Warning("the player data was not saved: it has not been loaded yet");
    return;
  }
  std::string text = WriteSaveText(prefData);
  Prefs::SetGameData(text);
  CloudBackup& cloud = CloudBackup::Current();
  if (!cloud.UserId().empty()) cloud.FBSaveJson(text);
}

bool GameData::ApplyText(const std::string& data, std::string* error) {
  auto loaded = ReadSaveText(data, error);
  if (!loaded) return false;
  prefData = std::move(*loaded);
  m_dataLoaded = true;
  return true;
}

void GameData::LoadData(const std::string& data) {
  if (data.empty()) {
    m_dataLoaded = true;
    return;
  }
  std::string error;
  if (!ApplyText(data, &error))
    Log::Warning("the save text was not loaded, {}; the player data stays as it was", error);
}

void GameData::LoadLocal() {
  const std::string key = PrefConstants::GAME_DATA;
  bool loaded = false, unreadable = false;
  if (CPlayerPrefs::HasKey(key)) {
    auto text = CPlayerPrefs::TryGetString(key);  // warns when it does not open
    std::string error;
    if (!text) {
      unreadable = true;
    } else if (!text->empty()) {
      loaded = ApplyText(*text, &error);
      if (!loaded) {
        Log::Warning("the stored save text was not loaded, {}", error);
        unreadable = true;
      }
    }
  }
  if (unreadable) {
    // What cannot be read now may be recovered by hand later: keep it before anything saves.
    PlayerPrefs::SetString(kUnreadableKey, PlayerPrefs::GetString(key));
    Log::Warning("the stored player data could not be read; it was kept under \"{}\" and the game "
                 "starts from first-run defaults",
                 kUnreadableKey);
  }
  // A stored record wins over the first-run flag: the flag stays set until the home screen has
  // run, and a start straight into a level must not reset what was won there.
  if (!loaded) {
    if (unreadable || Prefs::IsFirstTime()) Init();
    else LoadData({});  // nothing stored after the first run: the fresh record stays
  }
  OnLocalLoaded.Invoke();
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
