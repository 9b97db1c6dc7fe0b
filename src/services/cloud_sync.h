#pragma once
// CloudSync: keeps the player's record in step across every installation signed in to the same
// account. The cloud never gets a blind write: each exchange reads the cloud value with its ETag,
// joins it with the local record, and writes the join back only if nobody wrote in between (a
// 412 starts the exchange again from the value that is there now, a bounded number of times).
//
// The join is order-free, so any order of sessions on any number of machines ends in the same
// record: per level the most stars and unlocked if either is; themes and skins unlocked or owned
// if either has them; the settings group (volumes, language, current theme, equipped skin, the
// timed rewards' stamps) from the newer edit; coins exact, because each installation keeps a
// grow-only count of the coins it earned and spent, and the balance is the sum of earned minus
// spent over all of them.
//
// The cloud value is the save record's JSON object with one member more, "sync", holding those
// counts and the stamp of the newest settings edit; a reader of the plain record ignores it.
// A cloud value that is not a sound record (wrong shape, numbers out of range, more entries than
// the catalogues hold, larger than the cap) is never joined in: it is handed to the host to be
// kept aside, once per distinct text, and the exchange goes on as if the cloud were empty.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "progress/save_record.h"

namespace vellaby {

class RealtimeDatabase;
struct DataSnapshot;

struct CoinPair {
  int64_t earned = 0;
  int64_t spent = 0;
  bool operator==(const CoinPair&) const = default;
};

/// What the cloud keeps beside the record.
struct SyncLedger {
  /// Per installation id.
  std::map<std::string, CoinPair> coins;
  /// The newest settings edit: wall-clock milliseconds and the installation that made it.
  int64_t settingsAt = 0;
  std::string settingsBy;

  int64_t Balance() const;
  bool operator==(const SyncLedger&) const = default;
};

/// What a sound cloud value may hold; the game fills it from its catalogues.
struct CloudLimits {
  int levels = 2000;
  int themes = 64;
  int skins = 256;
  /// Stars a theme costs, by theme index; an unlocked theme the record's stars cannot pay for
  /// makes the value unsound. Empty: not checked.
  std::vector<int> themePrices;
  int64_t maxCoins = PrefData::kMaxToken;
  int installations = 64;
  size_t maxBytes = 256 * 1024;
};

struct CloudValue {
  PrefData record;
  SyncLedger ledger;
  /// False for a record written before the counts existed: its balance counts as one entry.
  bool hasLedger = false;
};

/// Reads and checks a cloud value; nothing, with `why` set, when it is not a sound record.
std::optional<CloudValue> ReadCloudValue(const std::string& text, const CloudLimits& limits, std::string* why);
/// The record's members, then "sync".
std::string WriteCloudValue(const PrefData& record, const SyncLedger& ledger);

/// The local side of the exchange, kept in the preference store between runs.
struct SyncState {
  std::string installId;
  /// Whether this installation has joined the cloud value of this account once.
  bool joined = false;
  SyncLedger ledger;
  /// The balance the ledger accounts for: a later change of the local balance is this
  /// installation's own earning or spending.
  int64_t accounted = 0;
  /// The settings group as last joined; a difference is a local edit.
  Json settings;
  /// A joined record is owed to the cloud.
  bool pending = false;
  /// Hashes of cloud texts already kept aside, so each is kept and logged once.
  std::vector<std::string> setAside;
  /// The record under the account's old key has been taken in.
  bool moved = false;

  Json ToJson() const;
  static SyncState FromJson(const Json& j);
};

/// The settings group of `record`, for telling an edit.
Json SettingsOf(const PrefData& record);

/// Counts the local change since the last join into this installation's own pair and stamps a
/// settings edit. `cloudBalance` matters only on the first join: local coins up to the cloud's
/// balance are taken to be the same coins, so a copy of the cloud record is not counted twice.
void AccountLocal(SyncState& state, const PrefData& local, int64_t nowMs, std::optional<int64_t> cloudBalance);

/// The join of two sides. `mine` and `theirs` are the ledgers of `local` and `cloud`.
PrefData JoinRecords(const PrefData& local, const SyncLedger& mine, const PrefData& cloud, const SyncLedger& theirs,
                     SyncLedger* joined);

class CloudSync {
 public:
  struct Host {
    /// The current local record.
    std::function<PrefData()> record;
    /// Puts the joined record in place (and saves it locally).
    std::function<void(const PrefData&)> apply;
    std::function<SyncState()> loadState;
    std::function<void(const SyncState&)> storeState;
    /// Wall-clock milliseconds.
    std::function<int64_t()> nowMs;
    /// Keeps an unsound cloud text aside; `why` says what is wrong with it.
    std::function<void(const std::string& text, const std::string& why)> keepAside;
    /// Runs `step` after `seconds` (the back-off); empty: no retry by itself.
    std::function<void(double seconds, std::function<void()> step)> after;
    /// A request was refused for the account's token (401); the host refreshes the token and
    /// calls `retry` once, or drops it.
    std::function<void(std::function<void()> retry)> unauthorized;
  };

  struct Stats {
    int reads = 0, writes = 0, conflicts = 0, failures = 0, setAside = 0;
    std::string lastProblem;
  };

  /// `legacyPath` (may be empty) names where the account's record was kept before: read once
  /// when `path` holds nothing, and joined in.
  CloudSync(RealtimeDatabase& db, std::string path, std::string legacyPath, Host host, CloudLimits limits);
  ~CloudSync();
  CloudSync(const CloudSync&) = delete;
  CloudSync& operator=(const CloudSync&) = delete;

  /// Starts an exchange, or, while one runs, asks for another once it ends.
  void Sync();
  bool busy() const { return running_; }
  /// A joined record is still owed to the cloud.
  bool pending() const;
  /// Whether an exchange has succeeded in this run.
  bool synced() const { return synced_; }
  const Stats& stats() const { return stats_; }
  /// Backs off after this many conflicts in a row within one exchange.
  static constexpr int kMaxConflicts = 5;

 private:
  void Read();
  void OnRead(const DataSnapshot& snapshot, const std::string& etag);
  void JoinAndWrite(const std::optional<CloudValue>& cloud, const std::string& etag);
  void Write(const std::string& text, const std::string& etag);
  void Finish(bool ok, const std::string& problem);
  bool Unauthorized(int status, std::function<void()> retry);

  RealtimeDatabase& db_;
  std::string path_, legacyPath_;
  Host host_;
  CloudLimits limits_;
  Stats stats_;
  bool running_ = false, again_ = false, synced_ = false, retriedAuth_ = false;
  int conflicts_ = 0;
  int failuresInRow_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace vellaby
