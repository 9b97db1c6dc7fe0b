#pragma once
// GameData: owns the player's progress record for the whole run, saves it as the encrypted JSON
// text under "game_data" (mirrored to the cloud while signed in), loads it at start-up, and
// offers the lookups and updates every other part of the game goes through.
//
// A save is refused only where writing would destroy stored progress, and then the log says why:
// before a record has been put in place (LoadLocal, LoadData, or first-run defaults by Init),
// since a scene that came up before the start-up would replace the player's progress with a
// blank record; and while "game_data" holds a readable record this run never took in. A stored
// value that cannot be read is kept aside (see kUnreadableKey) before the first save over it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/multicast.h"
#include "platform/core/routine.h"
#include "progress/data_event.h"
#include "progress/save_record.h"
#include "progress/singleton.h"

namespace vellaby {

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
  /// Replaces the record with the one `data` holds. An empty text changes nothing. A text that is
  /// not a save record logs a warning naming the member and keeps the record in place; when no
  /// record was in place yet, the text is kept aside and the game starts from first-run
  /// defaults (Init), so that the run can still save.
  void LoadData(const std::string& data);
  /// The signed-out start-up: first-run defaults on a first run with nothing stored, else the
  /// stored record; then OnLocalLoaded. A stored value that cannot be read is kept aside before
  /// anything is saved over it, and the game starts from first-run defaults.
  void LoadLocal();

  // --- the cloud record (the signed-in start-up) ---
  /// Reads the cloud record and hands `done` its JSON text (empty when there is none), or
  /// nothing when the read failed; `done` runs on the frame thread, later.
  using CloudLoad = std::function<void(std::function<void(std::optional<std::string>)> done)>;
  /// Writes `json` as the cloud record through the installed backup, without waiting.
  void FBSaveJson(const std::string& json);
  /// The start-up decision once signed in: the first time on this installation the cloud record
  /// (read by `load`) wins when there is a readable one; from then on the local copy wins and is
  /// written back at once. Every way through it ends with the data ready.
  void AsyncData(CloudLoad load);
  /// Reads the cloud record into m_data, then calls `_OnDataLoaded` and OnDataCloudLoaded.
  Routine FBLoadJsonCo(CloudLoad load, std::function<void()> _OnDataLoaded);
  /// Whether the last cloud read failed (and m_data is then empty).
  bool cloudReadFailed() const { return m_cloudReadFailed; }

  /// Whether a record has been put in place, so that saving may replace the stored one.
  bool dataLoaded() const { return m_dataLoaded; }
  /// A shop's first-frame pass: runs `makeEntries` and saves once the data is ready, at once
  /// when it is, else from a routine hosted on `host`.
  static void MakeEntriesWhenReady(Component& host, std::function<void()> makeEntries);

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
  /// Pays `amount` coins (a loss when negative), holding the balance within 0 and
  /// PrefData::kMaxToken: a payment past the maximum stops there. Does not save.
  void AddToken(long long amount) { prefData.token = AddTokens(prefData.token, amount); }
  /// Takes `price` coins when the balance covers it and the price is not negative; false (and
  /// nothing taken) otherwise. Does not save.
  bool SpendToken(int price);
  /// Stars of the unlocked entries at positions themId * maxLevel onwards, `totalLevel` of
  /// them; positions outside levelData count nothing.
  int TotalStarts(int themId, int totalLevel, int maxLevel) const;

  /// Kept copies of unreadable records are stored under this name, a dash and the time they
  /// were kept ("game_data_unreadable-20250101T120000Z"), one key per occurrence; each holds
  /// exactly what "game_data" held (or, for a text given to LoadData, would have held).
  static constexpr const char* kUnreadableKey = "game_data_unreadable";
  /// A readable local record that a cloud copy replaced is kept the same way under this name, so
  /// progress made here before the first signed-in start can still be found.
  static constexpr const char* kReplacedKey = "game_data_replaced";

 private:
  bool ApplyText(const std::string& data, std::string* error);
  /// LoadLocal without its event.
  void LoadStored();
  void OnFirstCloudLoad();
  /// Before the cloud copy replaces the local one: keeps the local value under a key of its own
  /// (kUnreadableKey when it does not read, kReplacedKey when it is another record). False when
  /// it could not be kept, and then the local value must stay.
  bool KeepLocalBeforeCloud();
  bool m_cloudReadFailed = false;
  bool m_cloudLoadDone = false;
  unsigned int m_cloudTicket = 0;
  /// Before the first write over a stored record this run has not taken in: keeps an unreadable
  /// one aside; false (and a warning why) when it is readable progress or cannot be kept.
  bool ClaimStoredRecord();
  bool m_dataLoaded = false;
  /// Whether the record stored under "game_data" may be replaced by a save.
  bool m_storeClaimed = false;
};

}  // namespace vellaby
