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
//
// A save the store does not take (a full disk) loses nothing: SaveData says so to its caller,
// what was stored before stays as it was, and the text waits in memory to be written at the next
// save, every kRetrySeconds of real time and as the game closes. The player is told once per
// spell of failed saves, on the toast strip, in their language.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json.h"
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
  std::string data_;

  /// First-run defaults on the current record (volumes), OnInit, then a save.
  void Init();
  /// Writes the record under "game_data" and, while signed in, to the cloud record. False when
  /// the record was not stored here: refused (see above), or the store did not take it, and then
  /// it is written again later (see savePending).
  bool SaveData();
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
  /// Reads the cloud record into data_, then calls `_OnDataLoaded` and OnDataCloudLoaded.
  Routine FBLoadJsonCo(CloudLoad load, std::function<void()> _OnDataLoaded);
  /// Whether the last cloud read failed (and data_ is then empty).
  bool cloudReadFailed() const { return cloudReadFailed_; }

  // --- saves the store did not take ---
  /// Whether the newest record asked to be saved is still only in memory.
  bool savePending() const { return pendingText_.has_value(); }
  /// Writes the waiting record again; true when it landed (or nothing was waiting).
  bool RetryPendingSave();
  /// Failed writes of the record this run, retries included.
  int failedSaves() const { return failedSaves_; }
  /// Why the last failed write failed ("the disk is full"); empty before any.
  const std::string& lastSaveFailure() const { return lastSaveFailure_; }
  static constexpr float kRetrySeconds = 5.0f;
  static constexpr float kToastSeconds = 5.0f;
  /// The text table's key of the message a full disk gets.
  static constexpr const char* kDiskFullMessageKey = "save_failed_disk_full";
  static constexpr const char* kDiskFullMessage = "Your progress could not be saved: the disk is full";
  /// Where the player is told: `key` is the message's key in the text tables (empty when it has
  /// none), `fallback` the English text. Returns whether it was shown; until the app installs a
  /// door (or while it cannot show), the message goes to the log and is offered again at the
  /// next failure.
  using SaveFailedDoor = std::function<bool(const std::string& key, const std::string& fallback)>;
  static void InstallSaveFailedDoor(SaveFailedDoor door);
  /// The "saving" member of the state dump; null without GameData.
  static Json DumpMember();
  void OnDestroy() override;

  /// Whether a record has been put in place, so that saving may replace the stored one.
  bool dataLoaded() const { return dataLoaded_; }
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
  /// A cloud text that is not a save record is kept under this name (a kind of kUnreadableKey,
  /// so tools that open kept copies find it), apart from copies of what was stored here.
  static constexpr const char* kUnreadableCloudKey = "game_data_unreadable-cloud";
  /// Kept copies hold each distinct value once, and at most this many are kept: the oldest go
  /// first, but never the newest copy of what was stored here.
  static constexpr int kMaxKeptCopies = 8;

 private:
  bool ApplyText(const std::string& data, std::string* error);
  /// LoadLocal without its event.
  void LoadStored();
  void OnFirstCloudLoad();
  /// Before the cloud copy replaces the local one: keeps the local value under a key of its own
  /// (kUnreadableKey when it does not read, kReplacedKey when it is another record). False when
  /// it could not be kept, and then the local value must stay.
  bool KeepLocalBeforeCloud();
  bool cloudReadFailed_ = false;
  bool cloudLoadDone_ = false;
  unsigned int cloudTicket_ = 0;
  /// Before the first write over a stored record this run has not taken in: keeps an unreadable
  /// one aside; false (and a warning why) when it is readable progress or cannot be kept.
  bool ClaimStoredRecord();
  /// Writes `text` under "game_data"; on failure keeps it waiting and tells the player.
  bool StoreText(const std::string& text);
  void TellPlayerSaveFailed();
  Routine RetrySaves();
  std::optional<std::string> pendingText_;
  int failedSaves_ = 0;
  int spellFailures_ = 0;  ///< since the last save that landed
  std::string lastSaveFailure_;
  bool playerTold_ = false;
  int playerToldCount_ = 0;
  bool retrying_ = false;
  bool dataLoaded_ = false;
  /// Whether the record stored under "game_data" may be replaced by a save.
  bool storeClaimed_ = false;
};

}  // namespace vellaby
