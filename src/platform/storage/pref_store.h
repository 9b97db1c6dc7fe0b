#pragma once
// The plain preference store: ints, floats and texts by key, in an SQLite database in the
// player's data folder. Every set is written through to the WAL journal before it returns, so a
// crash of the game loses nothing that was set and a torn write cannot corrupt what was there.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vellaby {

class PrefStore {
 public:
  enum class Kind { Int = 1, Float = 2, String = 3 };

  /// Opens or creates the store. A file that is not a readable store is moved aside as
  /// "<path>.broken-<time>" (never deleted) and a fresh store made; `error` tells what happened.
  /// Returns null only when no store can be made at all.
  static std::unique_ptr<PrefStore> Open(const std::string& path, std::string* error = nullptr);
  /// A store that lives in memory only (tests, and runs with no data folder).
  static std::unique_ptr<PrefStore> InMemory();
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  bool HasKey(const std::string& key) const;
  std::optional<Kind> KindOf(const std::string& key) const;
  /// A value stored under another kind reads as the default.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  /// False (and an error logged) if the value could not be written.
  bool SetInt(const std::string& key, int value);
  bool SetFloat(const std::string& key, float value);
  bool SetString(const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& key);
  bool DeleteAll();
  /// Everything is written already; this checkpoints the journal into the main file.
  void Save();
  std::vector<std::string> Keys() const;
  const std::string& path() const { return path_; }

 private:
  PrefStore(sqlite3* db, std::string path);
  bool Exec(const char* sql) const;
  bool Put(const std::string& key, Kind kind, const void* value);
  sqlite3_stmt* Prepare(const char* sql) const;

  sqlite3* db_;
  std::string path_;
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
  static void SetInt(const std::string& k, int v) { Store().SetInt(k, v); }
  static void SetFloat(const std::string& k, float v) { Store().SetFloat(k, v); }
  static void SetString(const std::string& k, const std::string& v) { Store().SetString(k, v); }
  static void DeleteKey(const std::string& k) { Store().DeleteKey(k); }
  static void DeleteAll() { Store().DeleteAll(); }
  static void Save() { Store().Save(); }
};

}  // namespace vellaby
