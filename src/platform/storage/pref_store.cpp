#include "platform/storage/pref_store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

// A statement borrowed from the store's cache for one call: reset and unbound when it goes.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() {
    if (s) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  }
};

bool Usable(sqlite3* db) {
  // A file that is not a database fails on the first real statement, not on open.
  char* err = nullptr;
  int rc = sqlite3_exec(db,
                        "PRAGMA journal_mode=WAL;"
                        // With WAL, NORMAL still has every commit in the journal before a set
                        // returns: a crash of the game loses nothing and nothing can tear; only
                        // a power cut may drop the last sets, never corrupt older ones.
                        "PRAGMA synchronous=NORMAL;"
                        "CREATE TABLE IF NOT EXISTS prefs ("
                        "  key TEXT PRIMARY KEY NOT NULL,"
                        "  kind INTEGER NOT NULL,"
                        "  value);"
                        "PRAGMA quick_check;",
                        nullptr, nullptr, &err);
  sqlite3_free(err);
  return rc == SQLITE_OK;
}

sqlite3* OpenDb(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  if (!Usable(db)) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

PrefStore::PrefStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

PrefStore::~PrefStore() {
  if (db_) {
    Save();
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::string& path, std::string* error) {
  std::error_code ec;
  auto dir = std::filesystem::path(path).parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (sqlite3* db = OpenDb(path)) return std::unique_ptr<PrefStore>(new PrefStore(db, path));

  if (!std::filesystem::exists(path, ec)) {
    if (error) *error = "cannot create the preference store " + path;
    return nullptr;
  }
  // Keep the unreadable file for the player or support to look at; start afresh beside it.
  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::string aside = path + ".broken-" + std::to_string(stamp);
  std::filesystem::rename(path, aside, ec);
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::rename(path + suffix, aside + suffix, ec);
  if (error) *error = "the preference store " + path + " could not be read; it was kept as " + aside;
  if (sqlite3* db = OpenDb(path)) return std::unique_ptr<PrefStore>(new PrefStore(db, path));
  if (error) *error = "cannot create the preference store " + path;
  return nullptr;
}

std::unique_ptr<PrefStore> PrefStore::InMemory() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  Usable(db);
  return std::unique_ptr<PrefStore>(new PrefStore(db, ":memory:"));
}

bool PrefStore::Exec(const char* sql) const {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) Log::Error("preference store {}: {}", path_, err ? err : "error");
  sqlite3_free(err);
  return rc == SQLITE_OK;
}

sqlite3_stmt* PrefStore::Prepare(const char* sql) const {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    Log::Error("preference store {}: {}", path_, sqlite3_errmsg(db_));
    return nullptr;
  }
  statements_.emplace(sql, s);
  return s;
}

std::optional<PrefStore::Kind> PrefStore::KindOf(const std::string& key) const {
  Stmt st{Prepare("SELECT kind FROM prefs WHERE key = ?1")};
  if (!st.s) return std::nullopt;
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  return static_cast<Kind>(sqlite3_column_int(st.s, 0));
}

bool PrefStore::HasKey(const std::string& key) const { return KindOf(key).has_value(); }

int PrefStore::GetInt(const std::string& key, int def) const {
  Stmt st{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 1")};
  if (!st.s) return def;
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  return sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int(st.s, 0) : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
  Stmt st{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 2")};
  if (!st.s) return def;
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  return sqlite3_step(st.s) == SQLITE_ROW ? static_cast<float>(sqlite3_column_double(st.s, 0))
                                          : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
  Stmt st{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 3")};
  if (!st.s) return def;
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return def;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(st.s, 0));
  int n = sqlite3_column_bytes(st.s, 0);
  return text ? std::string(text, static_cast<size_t>(n)) : std::string();
}

bool PrefStore::Put(const std::string& key, Kind kind, const void* value) {
  Stmt st{Prepare("INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value")};
  if (!st.s) return false;
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st.s, 2, static_cast<int>(kind));
  switch (kind) {
    case Kind::Int: sqlite3_bind_int(st.s, 3, *static_cast<const int*>(value)); break;
    case Kind::Float: sqlite3_bind_double(st.s, 3, *static_cast<const float*>(value)); break;
    case Kind::String: {
      auto* s = static_cast<const std::string*>(value);
      sqlite3_bind_text(st.s, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      break;
    }
  }
  if (sqlite3_step(st.s) != SQLITE_DONE) {
    Log::Error("preference store {}: \"{}\" was not saved: {}", path_, key, sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

bool PrefStore::SetInt(const std::string& key, int value) { return Put(key, Kind::Int, &value); }
bool PrefStore::SetFloat(const std::string& key, float value) { return Put(key, Kind::Float, &value); }
bool PrefStore::SetString(const std::string& key, const std::string& value) {
  return Put(key, Kind::String, &value);
}

bool PrefStore::DeleteKey(const std::string& key) {
  Stmt st{Prepare("DELETE FROM prefs WHERE key = ?1")};
  if (!st.s) return false;
  sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  return sqlite3_step(st.s) == SQLITE_DONE;
}

bool PrefStore::DeleteAll() { return Exec("DELETE FROM prefs"); }

void PrefStore::Save() {
  if (path_ != ":memory:") sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::vector<std::string> PrefStore::Keys() const {
  std::vector<std::string> out;
  Stmt st{Prepare("SELECT key FROM prefs ORDER BY key")};
  if (!st.s) return out;
  while (sqlite3_step(st.s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
  return out;
}

PrefStore& PlayerPrefs::Store() { return Engine::Current().prefs(); }

}  // namespace vellaby
