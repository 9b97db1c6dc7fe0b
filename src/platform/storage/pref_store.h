#pragma once
// The plain preference store: ints, floats and texts by key, in an SQLite database in the
// player's data folder. Every set is written through to the WAL journal before it returns, so a
// crash of the game loses nothing that was set and a torn write cannot corrupt what was there.
//
// Opening tells two kinds of failure apart. A file that is not a store (not a database, corrupt,
// or without the preference table) is the only thing ever moved aside, and only when asked; any
// other failure (a full disk, no permission, a read-only folder, a disk error) leaves every file
// as it was and says why, because the store behind it is very likely the player's good progress.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vellaby {

class Engine;

/// How a preference store is opened; the defaults are the game's.
struct PrefStoreOptions {
  /// Reads only: nothing is created, converted or moved, and every set fails.
  bool readOnly = false;
  /// A file that is not a store is moved aside as "<path>.broken-<time>" (never deleted) and a
  /// fresh store made; off, opening it fails and leaves it where it is.
  bool setAsideUnreadable = true;
  /// Every set waits until the disk has it (synchronous=FULL), so that not even a power cut can
  /// drop it; many times slower per set. Off, a crash of the game still loses nothing.
  bool syncEverySet = false;
};

class PrefStore {
 public:
  enum class Kind { Int = 1, Float = 2, String = 3 };

  /// Opens (or, unless read-only, creates) the store at `path`. Null when no usable store could
  /// be opened; then `error` is one line naming the cause and the file, and no file was renamed
  /// or removed. A store with a non-empty `error` is a fresh one: the unreadable file was moved
  /// aside, and `error` names where it went.
  static std::unique_ptr<PrefStore> Open(const std::string& path, std::string* error = nullptr,
                                         const PrefStoreOptions& options = {});
  /// A store that lives in memory only (tests, and runs with no data folder).
  static std::unique_ptr<PrefStore> InMemory();
  /// The store `engine` was handed (Engine::SetPrefs); until it is, one in memory that lives as
  /// long as the engine.
  static PrefStore& Of(Engine& engine);
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  bool HasKey(const std::string& key) const;
  /// The kind column as stored; a value written by something else may hold a number outside Kind.
  std::optional<Kind> KindOf(const std::string& key) const;
  /// A value stored under another kind reads as the default.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  /// False (and an error logged) if the value could not be written; what was stored under the
  /// key before is then still there, and lastWriteFailure() says why.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& key);
  bool DeleteAll();
  /// Everything is written already; this checkpoints the journal into the main file.
  void Save();
  std::vector<std::string> Keys() const;
  /// Why the last set, delete or kept copy did not land, as the player would be told it ("the
  /// disk is full"); empty once one has landed since.
  const std::string& lastWriteFailure() const { return lastWriteFailure_; }
  /// Whether the last write failed for want of room (a full disk or quota).
  bool lastWriteFoundDiskFull() const { return lastWriteFull_; }
  const std::string& path() const { return path_; }
  bool readOnly() const { return readOnly_; }

  /// A value exactly as the database holds it, whatever its kind.
  struct Stored {
    int kind = 0;
    int type = 0;       ///< SQLite's storage class (SQLITE_INTEGER ... SQLITE_NULL)
    std::string bytes;  ///< text and blobs as they are; numbers as exact decimal text
    bool operator==(const Stored&) const = default;
  };
  std::optional<Stored> Raw(const std::string& key) const;

  // --- kept copies: each under a key of its own, named by the time, never over an older one ---
  /// Copies the value under `key`, kind and bytes untouched, to "<prefix>-<time>". Returns the
  /// new key; nothing when `key` is absent or the copy could not be written.
  std::optional<std::string> KeepCopy(const std::string& key, const std::string& prefix);
  /// Stores `value` as a text under "<prefix>-<time>"; returns the new key, or nothing.
  std::optional<std::string> KeepString(const std::string& prefix, const std::string& value);
  /// The keys that start with "<prefix>-", in key order.
  std::vector<std::string> KeysUnder(const std::string& prefix) const;
  /// The first key under "<prefix>-" that holds exactly `value` (kind, storage class, bytes).
  std::optional<std::string> FindUnder(const std::string& prefix, const Stored& value) const;
  /// The value KeepString(prefix, text) stores, as Raw reads it back.
  static Stored AsText(const std::string& text);

 private:
  PrefStore(sqlite3* db, std::string path, bool readOnly);
  bool Exec(const char* sql) const;
  bool Put(const std::string& key, Kind kind, const void* value);
  /// Notes how the last write ended (`rc` of its step), for lastWriteFailure().
  bool Landed(int rc);
  sqlite3_stmt* Prepare(const char* sql) const;
  /// Runs `insert` (binding ?1 to each candidate key in turn) until a key not yet taken is found.
  std::optional<std::string> InsertUnderNewKey(const char* sql, const std::string& prefix,
                                               const std::string& bound);

  sqlite3* db_;
  std::string path_;
  bool readOnly_ = false;
  std::string lastWriteFailure_;
  bool lastWriteFull_ = false;
  /// Prepared once per statement text (the texts are literals, so their addresses are keys).
  mutable std::map<const char*, sqlite3_stmt*> statements_;
};

/// The current engine's store, as game code reads it.
struct PlayerPrefs {
  static PrefStore& Store();
  static bool HasKey(const std::string& k) { return Store().HasKey(k); }
  static int GetInt(const std::string& k, int d = 0) { return Store().GetInt(k, d); }
  static float GetFloat(const std::string& k, float d = 0) { return Store().GetFloat(k, d); }
  static std::string GetString(const std::string& k, const std::string& d = {}) {
    return Store().GetString(k, d);
  }
  /// False when the value did not land (see PrefStore::lastWriteFailure).
  static bool SetInt(const std::string& k, int v) { return Store().SetInt(k, v); }
  static bool SetFloat(const std::string& k, float v) { return Store().SetFloat(k, v); }
  static bool SetString(const std::string& k, const std::string& v) { return Store().SetString(k, v); }
  static void DeleteKey(const std::string& k) { Store().DeleteKey(k); }
  static void DeleteAll() { Store().DeleteAll(); }
  static void Save() { Store().Save(); }
};

}  // namespace vellaby
