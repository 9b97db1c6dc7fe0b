// vellaby-prefs: looks into and edits a player's preference store the way the game reads and
// writes it, for support and for tests.
//
//   vellaby-prefs --data-dir DIR list             the keys, one a line
//   vellaby-prefs --data-dir DIR get KEY          the value as the game reads it (decrypted)
//   vellaby-prefs --data-dir DIR raw KEY          the value exactly as the store holds it
//   vellaby-prefs --data-dir DIR set KEY VALUE    stores VALUE the way the game stores KEY
//   vellaby-prefs --data-dir DIR set KEY --file F the same, with the value read from F
//   vellaby-prefs --data-dir DIR delete KEY
//
// "game_config" is kept in the clear and "locale" as a plain number, as the game keeps them;
// every other key is encrypted. A "game_data" value must read as a save record; `get` opens a
// kept copy ("game_data_unreadable-<time>", "game_data_replaced-<time>") with the cipher of
// "game_data".
//
// Reading commands may run while a game runs and never change the store; `set` and `delete`
// take the data folder's lock, so they fail while a game is running on that folder. A store the
// game was stopped in the middle of making (no table yet) reads as the empty store the game
// makes of it.

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_app.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/data_lock.h"
#include "platform/storage/pref_store.h"
#include "progress/game_data.h"
#include "progress/pref_cipher.h"
#include "progress/prefs.h"
#include "progress/save_record.h"

namespace fs = std::filesystem;
using namespace vellaby;

namespace {

int Fail(const std::string& line, int code = 1) {
  fmt::print(stderr, "vellaby-prefs: {}\n", line);
  return code;
}

bool IsClearKey(const std::string& key) { return key == PrefConstants::GAME_CONFIG; }
bool IsPlainIntKey(const std::string& key) { return key == PrefConstants::LOCALE; }

/// Kept copies (of unreadable records, and of local records a cloud copy replaced) hold what
/// "game_data" held, sealed with its cipher.
bool IsKeptRecord(const std::string& key) {
  return key.rfind(std::string(GameData::kUnreadableKey) + "-", 0) == 0 ||
         key.rfind(std::string(GameData::kReplacedKey) + "-", 0) == 0;
}

/// Whether `path` is a database with nothing in it yet: what a game killed while it made its
/// store leaves (the file, maybe a journal, no table). The game makes its table there on the next
/// start and reads it as a store without keys; reading does the same, and changes nothing.
bool IsEmptyStore(const std::string& path) {
  sqlite3* db = nullptr;
  bool empty = false;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      empty = sqlite3_column_int(st, 0) == 0;
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return empty;
}

int Get(PrefStore& store, const std::string& key, bool raw) {
  auto value = store.Raw(key);
  if (!value) return Fail(fmt::format("{}: no such key", key));
  if (raw) {
    fmt::print("{}\n", value->bytes);
    return 0;
  }
  switch (value->kind) {
    case static_cast<int>(PrefStore::Kind::Int): fmt::print("{}\n", store.GetInt(key)); return 0;
    case static_cast<int>(PrefStore::Kind::Float): fmt::print("{}\n", store.GetFloat(key)); return 0;
    case static_cast<int>(PrefStore::Kind::String): break;
    default:
      return Fail(fmt::format("{}: the stored value is of kind {}, which the game does not write "
                              "(see it with: raw {})",
                              key, value->kind, key));
  }
  std::string stored = store.GetString(key);
  if (IsClearKey(key)) {
    fmt::print("{}\n", stored);
    return 0;
  }
  UnsealError why = UnsealError::None;
  auto text = PrefCipher::Unseal(IsKeptRecord(key) ? PrefConstants::GAME_DATA : key, stored,
                                 PrefSalts::Current(), &why);
  if (!text) {
    const char* what = why == UnsealError::NotBase64        ? "is not valid Base64"
                       : why == UnsealError::DoesNotDecrypt ? "does not decrypt"
                                                            : "does not decrypt to text";
    return Fail(fmt::format("{}: the stored value {} (see it with: raw {})", key, what, key));
  }
  fmt::print("{}\n", *text);
  return 0;
}

int Set(PrefStore& store, const std::string& key, const std::string& value) {
  if (IsPlainIntKey(key)) {
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
      return Fail(fmt::format("{}: '{}' is not a whole number", key, value), 2);
    return store.SetInt(key, n) ? 0 : Fail(fmt::format("{}: could not be written", key));
  }
  if (key == PrefConstants::GAME_DATA) {
    std::string error;
    if (!ReadSaveText(value, &error))
      return Fail(fmt::format("{}: the value is not a save record: {}", key, error), 2);
  }
  CPlayerPrefs::SetString(key, value, IsClearKey(key) ? PrefCipherMode::Plain : PrefCipherMode::Sealed);
  return store.KindOf(key) ? 0 : Fail(fmt::format("{}: could not be written", key));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Looks into and edits a Vellaby player's preference store.", "vellaby-prefs"};
  std::string dataDir, contentDir, key, value, file;
  app.add_option("--data-dir", dataDir, "The player's data folder (holding prefs.db)")->required();
  app.add_option("--content", contentDir, "The content folder (its config/storage.json)");
  app.require_subcommand(1);
  auto* list = app.add_subcommand("list", "The keys, one a line");
  auto* get = app.add_subcommand("get", "A value as the game reads it");
  get->add_option("KEY", key)->required();
  auto* raw = app.add_subcommand("raw", "A value exactly as the store holds it");
  raw->add_option("KEY", key)->required();
  auto* set = app.add_subcommand("set", "Stores a value the way the game does");
  set->add_option("KEY", key)->required();
  auto* valueOpt = set->add_option("VALUE", value);
  auto* fileOpt = set->add_option("--file", file, "Read the value from this file");
  valueOpt->excludes(fileOpt);
  auto* del = app.add_subcommand("delete", "Removes a key");
  del->add_option("KEY", key)->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    fmt::print("{}", app.help());
    return 0;
  } catch (const CLI::ParseError& e) {
    return Fail(std::string(e.what()) + " (see vellaby-prefs --help)", 2);
  }
  if (set->parsed() && valueOpt->count() == 0 && fileOpt->count() == 0)
    return Fail("set: give a VALUE or --file F", 2);

  if (set->parsed() && fileOpt->count()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(fmt::format("--file: cannot read {}", file), 2);
    std::ostringstream text;
    text << in.rdbuf();
    value = text.str();
  }

  std::error_code ec;
  fs::path storePath = fs::path(dataDir) / "prefs.db";
  if (!fs::is_directory(dataDir, ec)) return Fail(fmt::format("--data-dir: {} is not a folder", dataDir));
  if (!set->parsed() && !fs::is_regular_file(storePath, ec))
    return Fail(fmt::format("no preference store in {} ({} not found)", dataDir, storePath.string()));

  // Reads may run beside a game and never change the store; writes wait for no one: a running
  // game would save its own record over them.
  const bool writes = set->parsed() || del->parsed();
  std::unique_ptr<DataLock> lock;
  std::string storeError;
  if (writes) {
    DataLock::Failure why;
    lock = DataLock::Acquire(dataDir, &storeError, &why);
    if (!lock)
      return Fail(storeError + (why == DataLock::Failure::Held
                                    ? "; close the game before changing its store"
                                    : ""));
  }
  PrefStoreOptions po;
  po.readOnly = !writes;
  po.setAsideUnreadable = false;  // the game keeps an unreadable store aside itself
  auto store = PrefStore::Open(storePath.string(), &storeError, po);
  if (!store && !writes && IsEmptyStore(storePath.string())) store = PrefStore::InMemory();
  if (!store) return Fail(storeError);

  // The engine is what the cipher reads its salts through; it goes before the store does.
  if (contentDir.empty()) contentDir = DefaultContentDir(argv[0]);
  EngineOptions eo;
  eo.contentDir = contentDir;
  Engine engine(eo);
  engine.SetPrefs(store.get());
  Log::SetStderrLevel(LogLevel::Error);

  try {
    if (list->parsed()) {
      for (const auto& k : store->Keys()) fmt::print("{}\n", k);
      return 0;
    }
    if (get->parsed() || raw->parsed()) return Get(*store, key, raw->parsed());
    if (set->parsed()) return Set(*store, key, value);
    if (del->parsed()) {
      if (!store->HasKey(key)) return Fail(fmt::format("{}: no such key", key));
      return store->DeleteKey(key) ? 0 : Fail(fmt::format("{}: could not be deleted", key));
    }
  } catch (const ContentError& e) {
    return Fail(e.what());
  }
  return 0;
}
