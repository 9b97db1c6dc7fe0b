// The plain preference store keeps what was set, across reopening and after damage; only a file
// that is not a store is ever moved aside, and a store it cannot use for any other reason is left
// exactly as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/disk_faults.h"
#include "platform/storage/pref_store.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Reads in binary, so bytes come back as they lie on disk. A file that cannot be opened gives an
// empty string rather than an error, so a test that cares about the difference must check that the
// file exists.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The files of a folder by name, with their bytes: what "nothing was changed" means.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  // The map sorts by name, so two snapshots compare equal whatever order the directory is walked
  // in. A file added, removed, renamed or altered makes them differ; subfolders are passed over.
  std::map<std::string, std::string> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().filename().string()] = ReadBytes(e.path().string());
  return out;
}

/// Runs SQL on a database file beside the store, the way another program would.
void Sql(const std::string& path, const std::string& sql) {
  // Opens a connection of its own and closes it before returning, so the change is complete when
  // the caller goes on. The ASSERTs only leave this function: the calling test is marked failed
  // but still runs on.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  // SQLite allocates the message and leaves it null on success, so it is copied before being
  // freed. The result is asserted only after the close, so failing SQL does not leave the
  // connection open.
  std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

/// A closed store on disk holding one value, in WAL mode as the game leaves it.
std::string MakeStore(const std::string& dir) {
  std::string path = dir + "/prefs.db";
  auto store = PrefStore::Open(path);
  store->SetString("game_data", "the player's progress");
  return path;
}

// Counts the files set aside, leaving out the journals that may sit beside them, so one damaged
// store counts once. The rfind at position 0 is a starts-with test, which keeps prefs.db itself
// out of the count.
int CountAside(const std::string& dir) {
  int kept = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    bool journal = name.ends_with("-wal") || name.ends_with("-shm");
    kept += name.rfind("prefs.db.broken-", 0) == 0 && !journal;
  }
  return kept;
}

using PrefStoreTest = HeadlessTest;

TEST_F(PrefStoreTest, ValuesSurviveReopeningWithTheirKinds) {
  std::string path = TempDir() + "/prefs.db";
  {
    auto store = PrefStore::Open(path);
    ASSERT_TRUE(store);
    store->SetInt("coins", 120);
    store->SetFloat("volume", 0.35f);
    // The length is given in full: 7 bytes of JSON, a newline and a two-byte UTF-8 letter make 10.
    // Quotes, line breaks and non-ASCII text must all come back unchanged.
    store->SetString("game_data", std::string("{\"a\":1}\n\xc3\xa9", 10));
    store->SetString("gone", "x");
    store->DeleteKey("gone");
    store->SetInt("coins", 125);  // overwrite
    // No Save(): every set is already written.
  }
  auto store = PrefStore::Open(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("coins"), 125);
  // An exact comparison on purpose: the float must come back as the same value, not one rounded on
  // its way through the store.
  EXPECT_EQ(store->GetFloat("volume"), 0.35f);
  EXPECT_EQ(store->GetString("game_data"), std::string("{\"a\":1}\n\xc3\xa9", 10));
  EXPECT_FALSE(store->HasKey("gone"));
  // Keys come back sorted by name, not in the order they were set, and the deleted key is not
  // among them.
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"coins", "game_data", "volume"}));
  // Another kind or a missing key reads as the default.
  EXPECT_EQ(store->GetInt("volume", -1), -1);
  EXPECT_EQ(store->GetString("coins", "d"), "d");
  EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);
  store->DeleteAll();
  EXPECT_TRUE(store->Keys().empty());
}

TEST_F(PrefStoreTest, AFileThatIsNotAStoreIsKeptAsideUnderANameOfItsOwn) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
  } cases[] = {
      {"not a database",
       [](const std::string& p) { std::ofstream(p) << "somebody's progress might be in this"; }},
      {"a database of another program",
       [](const std::string& p) { Sql(p, "CREATE TABLE scores (name TEXT, points INTEGER)"); }},
      {"a store with a damaged page",
       [](const std::string& p) {
         // 400 rows of 200 characters are at least 80,000 bytes, some 20 pages of 4096. The first
         // page, with the header and the table's definition, is left whole, so the file still
         // looks like a store until its rows are read.
         Sql(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                "INSERT INTO prefs SELECT 'k' || i, 3, printf('%.200c', 'x') FROM n;");
         // Opening for both in and out keeps the file's contents, where out alone would truncate
         // it. The 600 bytes start at 4096 * 3 + 10 = 12298 and end before 16384, so the damage
         // stays inside the fourth page.
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096 * 3 + 10);
         f << std::string(600, '\xA5');
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case, so the count of two at the end covers this case's rounds alone.
    std::string dir = TempDir() + "/" + std::to_string(++n);
    fs::create_directories(dir);
    std::string path = dir + "/prefs.db";
    // Two bad files in one second: the second must not replace the first one kept.
    std::vector<std::string> originals;
    for (int round = 0; round < 2; ++round) {
      // Clears away the fresh store the first round left under this name; the copy set aside then
      // stays. In the first round there is nothing to remove, which is no error.
      fs::remove(path);
      c.make(path);
      originals.push_back(ReadBytes(path));
      std::string error;
      auto store = PrefStore::Open(path, &error);
      // Open succeeds here and still fills in the error text, which tells where the unreadable
      // file went.
      ASSERT_TRUE(store) << error;
      EXPECT_TRUE(store->Keys().empty());
      EXPECT_TRUE(store->SetInt("fresh", 1));
      auto named = error.find(dir + "/prefs.db.broken-");
      ASSERT_NE(named, std::string::npos) << error;
      // Cuts the kept file's path out of the message, from the start of the folder up to the next
      // space. If the path ends the message, find gives npos and substr simply takes the rest.
      std::string aside = error.substr(named, error.find(' ', named) - named);
      EXPECT_TRUE(ReadBytes(aside) == originals.back()) << error;
    }
    EXPECT_EQ(CountAside(dir), 2);
  }
}

TEST_F(PrefStoreTest, AStoreThatCannotBeOpenedForAnotherReasonIsLeftAsItWas) {
  // The disk faults come through a VFS, so every case runs anywhere; below, a real full disk.
  struct Case {
    FaultyDisk::Fault fault;
    const char* says;
  } cases[] = {{FaultyDisk::Fault::Full, "the disk is full"},
               {FaultyDisk::Fault::NoPermission, "permission denied"},
               {FaultyDisk::Fault::ReadError, "disk I/O error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::string dir = TempDir() + "/" + c.says;
    // The message doubles as the folder's name, and the slash in "disk I/O error" makes that two
    // nested folders, so the parents must be created too.
    fs::create_directories(dir);
    std::string path = MakeStore(dir);
    auto before = Snapshot(dir);
    std::string error;
    {
      // The fault lasts only as long as this object. The braces end it before the snapshot and the
      // second open, which must see a healthy disk.
      FaultyDisk disk(c.fault);
      EXPECT_FALSE(PrefStore::Open(path, &error));
    }
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(Snapshot(dir), before) << error;
    auto store = PrefStore::Open(path);  // the fault gone, the progress is all there
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("game_data"), "the player's progress");
  }
}

TEST_F(PrefStoreTest, AFullDiskStopsTheOpenAndTheStoreReadsOnceThereIsRoom) {
  std::string dir = TempDir() + "/small";
  TmpfsMount disk(dir, 256);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  std::string path = MakeStore(dir);
  disk.Fill();
  std::string error;
  EXPECT_FALSE(PrefStore::Open(path, &error));
  EXPECT_NE(error.find("cannot open the preference store " + path + ": the disk is full"),
            std::string::npos)
      << error;
  // A full disk must not be taken for damage: nothing may have been moved aside.
  EXPECT_EQ(CountAside(dir), 0);
  fs::remove(dir + "/filler");
  auto store = PrefStore::Open(path, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->GetString("game_data"), "the player's progress");
}

// A disk that fills after the store opened: the set says so, and why, and the value it would
// have replaced is still there; once there is room, sets land again. Through the VFS (runs
// anywhere) and on a real tmpfs.
TEST_F(PrefStoreTest, ASetOnADiskThatFilledUpFailsAndKeepsWhatWasStored) {
  // Runs the same steps on both kinds of disk; fill and free are whatever makes that disk full and
  // gives it room again. An ASSERT failing in here leaves only the lambda.
  auto check = [](PrefStore& store, auto fill, auto free) {
    ASSERT_TRUE(store.SetString("game_data", "won level 1"));
    EXPECT_EQ(store.lastWriteFailure(), "");
    fill();
    {
      LogCapture quiet;
      // Big enough to need pages of its own, not only room in a page the store has already.
      EXPECT_FALSE(store.SetString("game_data", "won level 2" + std::string(64 * 1024, '!')));
      EXPECT_TRUE(quiet.Contains("\"game_data\" was not saved: the disk is full"));
    }
    // The reason for a failed set stays readable after the call, and the next set that succeeds
    // clears it again, as the checks after free() show.
    EXPECT_EQ(store.lastWriteFailure(), "the disk is full");
    EXPECT_TRUE(store.lastWriteFoundDiskFull());
    EXPECT_EQ(store.GetString("game_data"), "won level 1");
    free();
    EXPECT_TRUE(store.SetString("game_data", "won level 2"));
    EXPECT_EQ(store.lastWriteFailure(), "");
    EXPECT_FALSE(store.lastWriteFoundDiskFull());
    EXPECT_EQ(store.GetString("game_data"), "won level 2");
  };
  {
    SCOPED_TRACE("a disk that fails its writes");
    bool full = false;
    // The fault asks this predicate, so the disk is healthy while the store opens and fails only
    // once check sets the flag. The flag is declared before the disk, and the disk before the
    // store, so each outlives what uses it.
    FaultyDisk disk(FaultyDisk::Fault::Full, [&] { return full; });
    auto store = PrefStore::Open(TempDir() + "/faulty.db");
    ASSERT_TRUE(store);
    check(*store, [&] { full = true; }, [&] { full = false; });
  }
  std::string dir = TempDir() + "/small";
  // If the mount is refused the test skips from here, with the VFS half already run. The disk is
  // declared before the store, so the store closes before the mount object goes.
  TmpfsMount disk(dir, 256);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  SCOPED_TRACE("a tmpfs that fills up");
  auto store = PrefStore::Open(dir + "/prefs.db");
  ASSERT_TRUE(store);
  check(*store, [&] { disk.Fill(); }, [&] { fs::remove(dir + "/filler"); });
}

// The store is the player's alone, with its journal files: a new one, and one an earlier version
// left readable by everyone.
TEST_F(PrefStoreTest, TheStoreAndItsJournalsAreReadableByThePlayerAlone) {
  // Masking with perms::all drops the set-id and sticky bits, leaving only the read, write and
  // execute bits to compare.
  auto modeOf = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
  std::string fresh = TempDir() + "/fresh.db";
  std::string old = MakeStore(TempDir());
  for (const char* suffix : {"", "-wal", "-shm"})
    if (fs::exists(old + suffix)) fs::permissions(old + suffix, fs::perms::owner_read | fs::perms::owner_write |
                                                                   fs::perms::group_read | fs::perms::others_read);
  for (const std::string& path : {fresh, old}) {
    SCOPED_TRACE(path);
    auto store = PrefStore::Open(path);
    ASSERT_TRUE(store);
    // The set makes SQLite write, so both journals exist when they are checked. The store must
    // stay open through the loop, since closing the last connection normally removes them.
    ASSERT_TRUE(store->SetString("k", "v"));
    for (const char* suffix : {"", "-wal", "-shm"}) {
      ASSERT_TRUE(fs::exists(path + suffix)) << suffix;
      EXPECT_EQ(modeOf(path + suffix), fs::perms::owner_read | fs::perms::owner_write) << suffix;
    }
  }
}

TEST_F(PrefStoreTest, AReadOnlyFolderSaysSoAndItsStoreStillReads) {
  std::string dir = TempDir() + "/locked";
  TmpfsMount disk(dir, 1024);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  std::string path = MakeStore(dir);
  ASSERT_TRUE(disk.SetReadOnly(true));
  std::string error;
  EXPECT_FALSE(PrefStore::Open(path, &error));
  EXPECT_NE(error.find("the data folder " + dir + " is read-only"), std::string::npos) << error;
  EXPECT_NE(error.find(path + " can be read but not written"), std::string::npos) << error;
  EXPECT_EQ(error.find("cannot create"), std::string::npos) << error;

  // The same store on the same read-only folder: only the option differs, so it decides between
  // the refusal above and a working reader.
  PrefStoreOptions reading;
  reading.readOnly = true;
  auto store = PrefStore::Open(path, &error, reading);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->GetString("game_data"), "the player's progress");
}

TEST_F(PrefStoreTest, AReaderChangesNothingEvenOnAFileThatIsNotAStore) {
  std::string dir = TempDir();
  std::string path = dir + "/prefs.db";
  std::ofstream(path) << "not a database";
  PrefStoreOptions reading;
  reading.readOnly = true;
  PrefStoreOptions keeping;
  keeping.setAsideUnreadable = false;
  // Two ways to leave a bad file alone: a reader, and a writing store told not to set files aside.
  // Each must refuse, and the folder must hold that one file with its old bytes, without journals
  // or copies.
  for (const auto& options : {reading, keeping}) {
    std::string error;
    EXPECT_FALSE(PrefStore::Open(path, &error, options));
    EXPECT_NE(error.find("it was left as it is"), std::string::npos) << error;
    EXPECT_EQ(Snapshot(dir), (std::map<std::string, std::string>{{"prefs.db", "not a database"}}));
  }

  // The bad file goes first; otherwise MakeStore, opening with the default options, would set it
  // aside and leave a copy in the folder.
  fs::remove(path);
  MakeStore(dir);
  auto store = PrefStore::Open(path, nullptr, reading);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->readOnly());
  {
    LogCapture quiet;
    EXPECT_FALSE(store->SetString("game_data", "overwritten"));
  }
  EXPECT_EQ(store->GetString("game_data"), "the player's progress");
}

TEST_F(PrefStoreTest, AKeptCopyHoldsTheExactValueAndNeverReplacesAnEarlierOne) {
  std::string path = TempDir() + "/prefs.db";
  auto store = PrefStore::Open(path);
  struct Case {
    const char* what;
    const char* value;  // as SQL: kind, value
  } cases[] = {{"a text", "3, 'sealed text'"},
               {"an int", "1, 42"},
               {"a float", "2, 0.1"},
               {"a kind no game writes", "7, 'made elsewhere'"},
               {"a blob with a zero byte", "3, x'00ff41'"},
               {"nothing at all", "3, NULL"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Written through a second connection, since some of these rows, such as kind 7 or a NULL
    // value, are not what the typed setters would store. The key is the same each time, so OR
    // REPLACE swaps out the last case's row.
    Sql(path, std::string("INSERT OR REPLACE INTO prefs VALUES ('game_data', ") + c.value + ")");
    auto original = store->Raw("game_data");
    ASSERT_TRUE(original);
    auto first = store->KeepCopy("game_data", "game_data_unreadable");
    auto second = store->KeepCopy("game_data", "game_data_unreadable");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->rfind("game_data_unreadable-", 0), 0u) << *first;
    // Raw is compared rather than GetString, so kind and value must both match. The blob x'00ff41'
    // starts with a zero byte, so a copy made as a C string would come out empty.
    EXPECT_EQ(store->Raw(*first), original);
    EXPECT_EQ(store->Raw(*second), original);
    for (const auto& k : {*first, *second}) store->DeleteKey(k);
  }
  EXPECT_FALSE(store->KeepCopy("missing", "game_data_unreadable"));
  // KeepString needs no stored key to copy from: it takes the text itself and returns the key it
  // was kept under.
  auto text = store->KeepString("game_data_unreadable", "a text given, not stored");
  ASSERT_TRUE(text);
  EXPECT_EQ(store->GetString(*text), "a text given, not stored");
}

TEST_F(PrefStoreTest, GameCodeReadsTheEnginesStore) {
  auto store = PrefStore::Open(TempDir() + "/p.db");
  engine.SetPrefs(store.get());
  PlayerPrefs::SetString("k", "v");
  EXPECT_EQ(store->GetString("k"), "v");
  // The test still owns the store, as the engine was handed a bare pointer; taking it back here
  // also shows that "k" was never in the engine's private store.
  engine.SetPrefs(nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("k")) << "without a store, a private one in memory";
}

}  // namespace
}  // namespace vellaby::test
