#include "platform/storage/pref_store.h"

#include <sqlite3.h>

#include <fmt/format.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {
namespace fs = std::filesystem;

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

// Not copied: every statement is unbound (by its Stmt) before the texts bound to it go, and a
// save's value is kilobytes long.
void BindText(sqlite3_stmt* s, int i, const std::string& text) {
  sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

/// Why a database would not open as a store. Only `NotAStore` may ever move a file.
struct Failure {
  enum Class { None, NotAStore, Other } what = None;
  int code = SQLITE_OK;  // extended result code
  int sysErrno = 0;
  std::string detail;
};

Failure FromDb(sqlite3* db, int rc) {
  Failure f;
  f.code = db && sqlite3_extended_errcode(db) != SQLITE_OK ? sqlite3_extended_errcode(db) : rc;
  f.sysErrno = db ? sqlite3_system_errno(db) : 0;
  f.detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int primary = f.code & 0xff;
  f.what = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Failure::NotAStore
                                                                 : Failure::Other;
  return f;
}

Failure NotAStore(std::string detail) {
  Failure f;
  f.what = Failure::NotAStore;
  f.code = SQLITE_CORRUPT;
  f.detail = std::move(detail);
  return f;
}

/// The player-facing cause of a failure that is not the file's own fault.
std::string Cause(const Failure& f) {
  int primary = f.code & 0xff;
  if (primary == SQLITE_FULL || f.sysErrno == ENOSPC || f.sysErrno == EDQUOT)
    return "the disk is full";
  if (f.sysErrno == EROFS) return "the file system is read-only";
  if (f.sysErrno == EACCES || f.sysErrno == EPERM || primary == SQLITE_PERM ||
      primary == SQLITE_AUTH)
    return "permission denied";
  if (primary == SQLITE_READONLY) return "it is write-protected";
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    return "another program holds it locked";
  std::string cause = f.detail;
  if (f.sysErrno) cause += fmt::format(" ({})", std::strerror(f.sysErrno));
  return cause;
}

/// Whether the database is intact, read before anything is written to it: a file moved aside
/// must be the very bytes that were found.
Failure QuickCheck(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    Failure f = FromDb(db, rc);
    sqlite3_finalize(st);
    return f;
  }
  const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  std::string verdict = first ? first : "";
  sqlite3_finalize(st);
  if (verdict == "ok") return {};
  // The verdict runs over many lines; its first finding is enough for one line of message.
  std::string finding;
  for (size_t at = 0; at < verdict.size() && finding.empty();) {
    size_t end = verdict.find('\n', at);
    if (end == std::string::npos) end = verdict.size();
    std::string line = verdict.substr(at, end - at);
    if (!line.empty() && line.rfind("***", 0) != 0) finding = line;
    at = end + 1;
  }
  if (finding.size() > 120) finding = finding.substr(0, 120) + "...";
  return NotAStore("it is damaged: " + finding);
}

Failure CheckTable(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs LIMIT 0", -1, &st, nullptr);
  sqlite3_finalize(st);
  if (rc == SQLITE_OK) return {};
  // Another program's database, or a table of another shape: a plain error, not a passing one.
  if ((rc & 0xff) == SQLITE_ERROR) return NotAStore("it is a database without the preference table");
  return FromDb(db, rc);
}

Failure CheckContent(sqlite3* db) {
  Failure f = QuickCheck(db);
  return f.what != Failure::None ? f : CheckTable(db);
}

Failure PrepareForWriting(sqlite3* db, bool syncEverySet) {
  // A write-protected file opens read-only without a word; sets would fail one by one later.
  if (sqlite3_db_readonly(db, "main") == 1) {
    Failure f;
    f.what = Failure::Other;
    f.code = SQLITE_READONLY;
    f.detail = "it is write-protected";
    return f;
  }
  // Another program's database is not made into a store (nor switched to a WAL journal).
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT count(*), count(*) FILTER (WHERE name = 'prefs') "
                              "FROM sqlite_master WHERE type = 'table'",
                              -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    Failure f = FromDb(db, rc);
    sqlite3_finalize(st);
    return f;
  }
  bool foreign = sqlite3_column_int(st, 0) > 0 && sqlite3_column_int(st, 1) == 0;
  sqlite3_finalize(st);
  st = nullptr;
  if (foreign) return NotAStore("it is a database without the preference table");
  if (Failure f = QuickCheck(db); f.what != Failure::None) return f;
  rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
  std::string mode;
  if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* m = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    mode = m ? m : "";
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) {
    Failure f = FromDb(db, rc);
    sqlite3_finalize(st);
    return f;
  }
  sqlite3_finalize(st);
  if (mode != "wal") {
    Failure f;
    f.what = Failure::Other;
    f.code = SQLITE_CANTOPEN;
    f.detail = "it cannot keep a write-ahead journal (journal mode " + mode + ")";
    return f;
  }
  rc = sqlite3_exec(db,
                    // With WAL, NORMAL still has every commit in the journal before a set
                    // returns: a crash of the game loses nothing and nothing can tear; only a
                    // power cut may drop the last sets, never corrupt older ones.
                    "PRAGMA synchronous=NORMAL;"
                    "CREATE TABLE IF NOT EXISTS prefs ("
                    "  key TEXT PRIMARY KEY NOT NULL,"
                    "  kind INTEGER NOT NULL,"
                    "  value);",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FromDb(db, rc);
  if (Failure f = CheckTable(db); f.what != Failure::None) return f;
  if (syncEverySet && (rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)))
    return FromDb(db, rc);
  // A store that opens on a full disk would take every set of the run and keep none: one
  // committed write (the header's own version, unchanged) shows now whether sets can land.
  int version = 0;
  rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
  if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  std::string probe = "PRAGMA user_version = " + std::to_string(version);
  rc = sqlite3_exec(db, probe.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FromDb(db, rc);
  return {};
}

std::string UriPath(const std::string& path) {
  std::string out = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/._-~", c)) out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

/// Opens `path` and checks it. `immutable` reads a file no one can be writing (a read-only
/// folder, where a WAL store cannot make its shared-memory file) without locking it.
Failure OpenChecked(const std::string& path, bool readOnly, bool immutable, sqlite3** out,
                    bool syncEverySet = false) {
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  std::string name = path;
  if (immutable) {
    name = UriPath(path) + "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  // The store is the player's alone: made owner-only before SQLite creates it, and SQLite gives
  // its journal files the mode of the store.
  if (!readOnly) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  Failure f;
  if (rc != SQLITE_OK) {
    f = FromDb(db, rc);
  } else {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
    f = readOnly ? CheckContent(db) : PrepareForWriting(db, syncEverySet);
  }
  if (f.what != Failure::None) {
    sqlite3_close(db);
    return f;
  }
  *out = db;
  return f;
}

Failure OpenForReading(const std::string& path, sqlite3** out) {
  Failure f = OpenChecked(path, true, false, out);
  std::error_code ec;
  if ((f.code & 0xff) == SQLITE_CANTOPEN && !fs::exists(path + "-wal", ec))
    f = OpenChecked(path, true, true, out);
  return f;
}

/// A UTC stamp for names of kept things: sorts by time and reads at a glance.
std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

/// Renames the store and its journal files to a name not yet taken; never replaces a file.
std::optional<std::string> MoveAside(const std::string& path, std::string* why) {
  std::error_code ec;
  std::string base = path + ".broken-" + Stamp(), aside = base;
  for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
    aside = base + "-" + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) {
    *why = ec.message();
    return std::nullopt;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    if (!fs::exists(path + suffix, ec)) continue;
    fs::rename(path + suffix, aside + suffix, ec);
    // A journal left behind would be read into the fresh store as if it were its own.
    if (ec) {
      *why = fmt::format("{}{}: {}", path, suffix, ec.message());
      return std::nullopt;
    }
  }
  return aside;
}

/// What a failed open made itself: an empty store file and SQLite's journal files. A journal
/// that holds anything, or that was there before, is never touched.
struct Leftovers {
  explicit Leftovers(const std::string& path) : path_(path) {
    std::error_code ec;
    for (int i = 0; i < 3; ++i) existed_[i] = fs::exists(path + kSuffixes[i], ec);
  }
  void Tidy() const {
    std::error_code ec;
    for (int i = 0; i < 3; ++i) {
      std::string p = path_ + kSuffixes[i];
      if (existed_[i] || !fs::is_regular_file(p, ec)) continue;
      // The shared-memory file is only an index of the journal, rebuilt from it on every open.
      if (i == 2 || fs::file_size(p, ec) == 0) fs::remove(p, ec);
    }
  }
  static constexpr const char* kSuffixes[3] = {"", "-wal", "-shm"};
  std::string path_;
  bool existed_[3] = {};
};

/// A store that an earlier version made readable by everyone becomes the player's alone, with
/// its journal files; a file someone else owns is left to them.
void MakeOwnerOnly(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::string p = path + suffix;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (st.st_mode & (S_IRWXG | S_IRWXO)) ::chmod(p.c_str(), st.st_mode & S_IRWXU);
  }
}

bool FolderWritable(const fs::path& dir) {
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

}  // namespace

PrefStore::PrefStore(sqlite3* db, std::string path, bool readOnly)
    : db_(db), path_(std::move(path)), readOnly_(readOnly) {}

PrefStore::~PrefStore() {
  if (db_) {
    Save();
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
  }
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::string& path, std::string* error,
                                           const PrefStoreOptions& options) {
  std::string ignored;
  std::string& err = error ? *error : ignored;
  err.clear();
  std::error_code ec;
  const fs::path dir = fs::path(path).parent_path();
  const bool existed = fs::exists(path, ec);
  if (options.readOnly && !existed) {
    err = "there is no preference store " + path;
    return nullptr;
  }
  if (!options.readOnly && !dir.empty()) fs::create_directories(dir, ec);

  const Leftovers before(path);
  sqlite3* db = nullptr;
  Failure f = options.readOnly ? OpenForReading(path, &db)
                               : OpenChecked(path, false, false, &db, options.syncEverySet);
  if (f.what != Failure::None) before.Tidy();
  if (f.what == Failure::None) {
    if (!options.readOnly) MakeOwnerOnly(path);
    return std::unique_ptr<PrefStore>(new PrefStore(db, path, options.readOnly));
  }

  if (f.what == Failure::NotAStore && existed) {
    if (options.readOnly || !options.setAsideUnreadable) {
      err = fmt::format("the preference store {} cannot be read ({}); it was left as it is", path,
                        f.detail);
      return nullptr;
    }
    // Keep the unreadable file for the player or support to look at; start afresh beside it.
    std::string why;
    auto aside = MoveAside(path, &why);
    if (!aside) {
      err = fmt::format("the preference store {} cannot be read ({}) and could not be moved aside "
                        "({}); it was left as it is",
                        path, f.detail, why);
      return nullptr;
    }
    Failure fresh = OpenChecked(path, false, false, &db, options.syncEverySet);
    if (fresh.what != Failure::None) {
      err = fmt::format("the preference store {} could not be read and was kept as {}, but a "
                        "fresh one cannot be created: {}",
                        path, *aside, Cause(fresh));
      return nullptr;
    }
    err = fmt::format("the preference store {} could not be read ({}); it was kept as {} and a "
                      "fresh store started",
                      path, f.detail, *aside);
    return std::unique_ptr<PrefStore>(new PrefStore(db, path, false));
  }

  if (!options.readOnly && existed && !FolderWritable(dir)) {
    // A store in a folder the game cannot write to: say which of the two is the trouble.
    int folderErrno = errno;
    sqlite3* probe = nullptr;
    Failure read = OpenForReading(path, &probe);
    if (probe) sqlite3_close(probe);
    std::string folder = dir.empty() ? "." : dir.string();
    err = read.what == Failure::None
              ? fmt::format("the data folder {} is read-only ({}): the preference store {} can "
                            "be read but not written; nothing was changed",
                            folder, std::strerror(folderErrno), path)
              : fmt::format("the data folder {} is read-only ({}) and the preference store {} "
                            "cannot be read there ({}); nothing was changed",
                            folder, std::strerror(folderErrno), path,
                            read.what == Failure::NotAStore ? read.detail : Cause(read));
    return nullptr;
  }
  err = fmt::format("cannot {} the preference store {}: {}; nothing was changed",
                    existed ? "open" : "create", path,
                    f.what == Failure::NotAStore ? f.detail : Cause(f));
  return nullptr;
}

std::unique_ptr<PrefStore> PrefStore::InMemory() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
               nullptr, nullptr, nullptr);
  return std::unique_ptr<PrefStore>(new PrefStore(db, ":memory:", false));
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
  BindText(st.s, 1, key);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  return static_cast<Kind>(sqlite3_column_int(st.s, 0));
}

bool PrefStore::HasKey(const std::string& key) const { return KindOf(key).has_value(); }

int PrefStore::GetInt(const std::string& key, int def) const {
  Stmt st{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 1")};
  if (!st.s) return def;
  BindText(st.s, 1, key);
  return sqlite3_step(st.s) == SQLITE_ROW ? sqlite3_column_int(st.s, 0) : def;
}

float PrefStore::GetFloat(const std::string& key, float def) const {
  Stmt st{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 2")};
  if (!st.s) return def;
  BindText(st.s, 1, key);
  return sqlite3_step(st.s) == SQLITE_ROW ? static_cast<float>(sqlite3_column_double(st.s, 0))
                                          : def;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
  Stmt st{Prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = 3")};
  if (!st.s) return def;
  BindText(st.s, 1, key);
  if (sqlite3_step(st.s) != SQLITE_ROW) return def;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(st.s, 0));
  int n = sqlite3_column_bytes(st.s, 0);
  return text ? std::string(text, static_cast<size_t>(n)) : std::string();
}

bool PrefStore::Put(const std::string& key, Kind kind, const void* value) {
  Stmt st{Prepare("INSERT INTO prefs(key, kind, value) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value")};
  if (!st.s) return false;
  BindText(st.s, 1, key);
  sqlite3_bind_int(st.s, 2, static_cast<int>(kind));
  switch (kind) {
    case Kind::Int: sqlite3_bind_int(st.s, 3, *static_cast<const int*>(value)); break;
    case Kind::Float: sqlite3_bind_double(st.s, 3, *static_cast<const float*>(value)); break;
    case Kind::String: {
      auto* s = static_cast<const std::string*>(value);
      BindText(st.s, 3, *s);
      break;
    }
  }
  if (!Landed(sqlite3_step(st.s))) {
    Log::Error("preference store {}: \"{}\" was not saved: {}", path_, key, lastWriteFailure_);
    return false;
  }
  return true;
}

bool PrefStore::Landed(int rc) {
  if (rc == SQLITE_DONE || rc == SQLITE_OK) {
    lastWriteFailure_.clear();
    lastWriteFull_ = false;
#ifdef __EMSCRIPTEN__
    // In a page the data folder is a copy in memory of the browser's database: every write that
    // landed is copied out (the page coalesces the copies), so a closed tab keeps it.
    EM_ASM({ if (Module.vellabyPersist) Module.vellabyPersist(); });
#endif
    return true;
  }
  Failure f = FromDb(db_, rc);
  lastWriteFull_ = (f.code & 0xff) == SQLITE_FULL || f.sysErrno == ENOSPC || f.sysErrno == EDQUOT;
  lastWriteFailure_ = Cause(f);
  return false;
}

bool PrefStore::SetInt(const std::string& key, int value) { return Put(key, Kind::Int, &value); }
bool PrefStore::SetFloat(const std::string& key, float value) { return Put(key, Kind::Float, &value); }
bool PrefStore::SetString(const std::string& key, const std::string& value) {
  return Put(key, Kind::String, &value);
}

bool PrefStore::DeleteKey(const std::string& key) {
  Stmt st{Prepare("DELETE FROM prefs WHERE key = ?1")};
  if (!st.s) return false;
  BindText(st.s, 1, key);
  return Landed(sqlite3_step(st.s));
}

bool PrefStore::DeleteAll() { return Landed(Exec("DELETE FROM prefs") ? SQLITE_OK : sqlite3_extended_errcode(db_)); }

void PrefStore::Save() {
  if (path_ != ":memory:" && !readOnly_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::vector<std::string> PrefStore::Keys() const {
  std::vector<std::string> out;
  Stmt st{Prepare("SELECT key FROM prefs ORDER BY key")};
  if (!st.s) return out;
  while (sqlite3_step(st.s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
  return out;
}

std::optional<PrefStore::Stored> PrefStore::Raw(const std::string& key) const {
  Stmt st{Prepare("SELECT kind, value FROM prefs WHERE key = ?1")};
  if (!st.s) return std::nullopt;
  BindText(st.s, 1, key);
  if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
  Stored out;
  out.kind = sqlite3_column_int(st.s, 0);
  out.type = sqlite3_column_type(st.s, 1);
  switch (out.type) {
    case SQLITE_INTEGER: out.bytes = std::to_string(sqlite3_column_int64(st.s, 1)); break;
    case SQLITE_FLOAT: out.bytes = fmt::format("{}", sqlite3_column_double(st.s, 1)); break;
    case SQLITE_NULL: break;
    default: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st.s, 1));
      if (bytes) out.bytes.assign(bytes, static_cast<size_t>(sqlite3_column_bytes(st.s, 1)));
    }
  }
  return out;
}

std::optional<std::string> PrefStore::InsertUnderNewKey(const char* sql, const std::string& prefix,
                                                        const std::string& bound) {
  const std::string base = prefix + "-" + Stamp();
  // Numbers within a second only grow, even past a copy since dropped, so that names keep the
  // order the copies were made in.
  int first = 1;
  for (const std::string& taken : KeysUnder(base)) {
    const char* digits = taken.c_str() + base.size() + 1;
    if (*digits >= '0' && *digits <= '9') first = std::max(first, std::atoi(digits) + 1);
  }
  for (int n = first; n <= first + 1000; ++n) {
    std::string key = n == 1 ? base : base + "-" + std::to_string(n);
    Stmt st{Prepare(sql)};
    if (!st.s) return std::nullopt;
    BindText(st.s, 1, key);
    BindText(st.s, 2, bound);
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_DONE) {
      Landed(rc);
      if (sqlite3_changes(db_) == 0) return std::nullopt;  // nothing to copy
      return key;
    }
    if ((rc & 0xff) != SQLITE_CONSTRAINT) {
      Landed(rc);
      Log::Error("preference store {}: \"{}\" was not kept: {}", path_, key, lastWriteFailure_);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<std::string> PrefStore::KeepCopy(const std::string& key, const std::string& prefix) {
  // The value column has no declared type, so a copy made in SQL keeps its storage class and
  // bytes exactly, and a kind no version of the game wrote travels along unchanged.
  return InsertUnderNewKey("INSERT INTO prefs(key, kind, value) "
                           "SELECT ?1, kind, value FROM prefs WHERE key = ?2",
                           prefix, key);
}

std::optional<std::string> PrefStore::KeepString(const std::string& prefix,
                                                 const std::string& value) {
  return InsertUnderNewKey("INSERT INTO prefs(key, kind, value) VALUES (?1, 3, ?2)", prefix, value);
}

std::vector<std::string> PrefStore::KeysUnder(const std::string& prefix) const {
  std::vector<std::string> out;
  // "-" + 1 is ".": the range holds exactly the keys that start with "<prefix>-".
  Stmt st{Prepare("SELECT key FROM prefs WHERE key > ?1 AND key < ?2 ORDER BY key")};
  if (!st.s) return out;
  const std::string from = prefix + "-", to = prefix + ".";
  BindText(st.s, 1, from);
  BindText(st.s, 2, to);
  while (sqlite3_step(st.s) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0)));
  return out;
}

std::optional<std::string> PrefStore::FindUnder(const std::string& prefix, const Stored& value) const {
  for (const std::string& key : KeysUnder(prefix))
    if (Raw(key) == value) return key;
  return std::nullopt;
}

PrefStore::Stored PrefStore::AsText(const std::string& text) {
  return Stored{static_cast<int>(Kind::String), SQLITE_TEXT, text};
}

PrefStore& PrefStore::Of(Engine& engine) {
  if (PrefStore* handed = engine.handedPrefs()) return *handed;
  auto& memory = SlotOf<std::unique_ptr<PrefStore>>(engine);
  if (!memory) memory = InMemory();
  return *memory;
}

PrefStore& PlayerPrefs::Store() { return PrefStore::Of(Engine::Current()); }

}  // namespace vellaby
