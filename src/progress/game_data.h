#pragma once
// GameData: owns the player's progress record for the whole run, saves it as the encrypted JSON
// text under "game_data" (mirrored to the cloud while signed in), loads it at start-up, and
// offers the lookups and updates every other part of the game goes through.
//
// Nothing is saved before a record has been put in place from the store (LoadLocal, LoadData,
// or first-run defaults by Init): a save from a scene that came up before the start-up load
// would otherwise replace the player's progress with a fresh record.

#include <functional>
#include <string>
#include <vector>

#include "progress/save_record.h"
#include "progress/singleton.h"

namespace vellaby {

/// An event without arguments; listeners run in the order they were added.
class DataEvent {
 public:
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  void Invoke() const {
    auto snapshot = listeners_;  // a listener may add or remove
    for (auto& l : snapshot) l();
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

class GameData : public Singleton<GameData> {
  VELLABY_COMPONENT(GameData)

 public:
  /// The live record; read it through GameData::Ins()->prefData and keep no copy.
  PrefData prefData;
  bool isDataReady = false;
  bool isLoadingSceneDone = false;
  DataEvent OnDataCloudLoaded;
  DataEvent OnLocalLoaded;
  DataEvent OnInit;
  /// The text last fetched from the cloud record.
  std::string m_data;

  /// First-run defaults on the current record (volumes), OnInit, then a save.
  void Init();
  /// Writes the record under "game_data" and, while signed in, to the cloud record.
  void SaveData();
  /// Replaces the record with the one `data` holds. An empty text changes nothing; a text that
  /// is not a save record keeps the record in place and logs a warning naming the member.
  void LoadData(const std::string& data);
  /// The signed-out start-up: first-run defaults on a first run with nothing stored, else the
  /// stored record; then OnLocalLoaded. A stored value that cannot be read is kept aside under
  /// "game_data_unreadable" before anything is saved over it.
  void LoadLocal();
  /// Whether a record has been put in place, so that saving may replace the stored one.
  bool dataLoaded() const { return m_dataLoaded; }

  // --- entries: the pointers are borrows, good until the list next grows ---
  static BaseItemPref* GetItemPref(std::vector<BaseItemPref>& items, const std::string& id);
  /// Adds the entry, or unlocks a locked one; an unlocked entry stays unlocked.
  static void UpdateItemPref(std::vector<BaseItemPref>& items, const std::string& id,
                             bool unlocked);
  /// The stamp of the timed action `key` (stored as `key` + "_time").
  TimeActionPref* GetAction(const std::string& key);
  void UpdateAction(const std::string& key, const std::string& value);
  LevelPref* GetLevelPref(const std::string& id);
  /// Adds the entry, or unlocks it and raises its stars; never locks, never lowers.
  void UpdateLevelPref(const std::string& id, bool unlocked, int stars);
  /// Raises the stars of an existing entry; a missing entry is not made.
  void UpdateLevelPref(const std::string& id, int stars);
  void SetBestScore(int score);
  bool IsEnoughToken(int amount) const { return prefData.token >= amount; }
  /// Stars of the unlocked entries at positions themId * maxLevel onwards, `totalLevel` of
  /// them; positions outside levelData count nothing.
  int TotalStarts(int themId, int totalLevel, int maxLevel) const;

  static constexpr const char* kUnreadableKey = "game_data_unreadable";

 private:
  bool ApplyText(const std::string& data, std::string* error);
  bool m_dataLoaded = false;
};

}  // namespace vellaby
