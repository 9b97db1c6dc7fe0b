// The player's data folder as the real game and prefs tool use it: one game at a time, readers
// beside it that change nothing, and a full or read-only disk that stops the game with one line
// and leaves the progress where it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/disk_faults.h"
#include "platform/storage/data_lock.h"
#include "support/headless.h"

extern char** environ;

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A program of ours started in the background; killed, if still running, when it goes.
class Process {
 public:
  Process(const std::vector<std::string>& args, const std::string& output) {
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&io, 1, 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &io, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&io);
  }
  ~Process() {
    if (pid_ > 0 && Running()) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  pid_t pid() const { return pid_; }
  bool Running() {
    if (pid_ <= 0 || code_ != kRunning) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  int Wait() {
    if (pid_ > 0 && code_ == kRunning) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return code_;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  static constexpr int kRunning = -1000;
  pid_t pid_ = -1;
  int code_ = kRunning;
};

struct Result {
  int code;
  std::string out;
};

class DataFolderTest : public HeadlessTest {
 protected:
  std::string dir = TempDir() + "/data";
  std::string game = VELLABY_APP_BINARY;
  std::string tool = (fs::path(VELLABY_APP_BINARY).parent_path() / "vellaby-prefs").string();

  Result Run(std::vector<std::string> args) {
    std::string output = TempDir() + "/output.txt";
    Process p(args, output);
    int code = p.Wait();
    return {code, ReadFile(output)};
  }
  Result Game(int frames) {
    return Run({game, "--headless", "--data-dir", dir, "--frames", std::to_string(frames)});
  }
  Result Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {tool, "--data-dir", dir});
    return Run(args);
  }
  /// The folder's files, but SQLite's journal files, which come and go with its connections.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      if (!name.ends_with("-wal") && !name.ends_with("-shm")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  /// Polls, without a timing assertion, for what a process started beside the test will do.
  template <class F>
  static bool Eventually(F done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

TEST_F(DataFolderTest, ASecondGameOnTheFolderStopsAtOnceAndTheToolOnlyReadsBesideIt) {
  fs::create_directories(dir);
  Process first({game, "--headless", "--data-dir", dir, "--frames", "1000000000"},
                TempDir() + "/first.txt");
  const std::string pid = std::to_string(first.pid());
  ASSERT_TRUE(Eventually([&] { return ReadFile(dir + "/vellaby.lock") == pid + "\n"; }))
      << ReadFile(TempDir() + "/first.txt");
  ASSERT_TRUE(Eventually([&] { return Tool({"get", "game_data"}).code == 0; }))
      << "a reader may look while the game runs";

  Result second = Game(10);
  EXPECT_EQ(second.code, 1) << second.out;
  EXPECT_NE(second.out.find("vellaby: the data folder " + dir + " is in use by another Vellaby "
                            "process " + pid),
            std::string::npos)
      << second.out;
  EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), 1) << second.out;

  Result write = Tool({"set", "sprite_order", "3"});
  EXPECT_EQ(write.code, 1);
  EXPECT_NE(write.out.find("close the game before changing its store"), std::string::npos)
      << write.out;
  EXPECT_TRUE(first.Running());

  first.Kill();  // the lock goes with its process, however it ends
  EXPECT_EQ(Tool({"set", "sprite_order", "3"}).code, 0);
  EXPECT_EQ(Game(10).code, 0);
}

// The lock file can be deleted while a game runs; the next game must still be refused, with the
// same line and code, and the folder is free once the first game has gone.
TEST_F(DataFolderTest, DeletingTheLockFileDoesNotLetASecondGameIn) {
  fs::create_directories(dir);
  {
    auto lock = DataLock::Acquire(dir);
    ASSERT_TRUE(lock);
    ASSERT_TRUE(fs::remove(dir + "/vellaby.lock"));
    DataLock::Failure why = DataLock::Failure::None;
    EXPECT_FALSE(DataLock::Acquire(dir, nullptr, &why));
    EXPECT_EQ(why, DataLock::Failure::Held);
  }
  EXPECT_TRUE(DataLock::Acquire(dir));

  Process first({game, "--headless", "--data-dir", dir, "--frames", "1000000000"}, TempDir() + "/first.txt");
  const std::string pid = std::to_string(first.pid());
  ASSERT_TRUE(Eventually([&] { return ReadFile(dir + "/vellaby.lock") == pid + "\n"; }))
      << ReadFile(TempDir() + "/first.txt");
  ASSERT_TRUE(fs::remove(dir + "/vellaby.lock"));
  Result second = Game(10);
  EXPECT_EQ(second.code, 1) << second.out;
  EXPECT_EQ(second.out, "vellaby: the data folder " + dir + " is in use by another Vellaby process (it holds " +
                            dir + "/vellaby.lock); close that game first\n");
  EXPECT_TRUE(first.Running());
  first.Kill();
  EXPECT_EQ(Game(10).code, 0);
}

// The store and the log (which names the player's account) are the player's alone.
TEST_F(DataFolderTest, TheSaveAndTheLogAreReadableByThePlayerAlone) {
  ASSERT_EQ(Game(10).code, 0);
  for (const char* name : {"prefs.db", "vellaby.log"}) {
    ASSERT_TRUE(fs::exists(dir + "/" + name)) << name;
    EXPECT_EQ(fs::status(dir + "/" + name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << name;
  }
}

TEST_F(DataFolderTest, TheLockIsHeldOnlyByItsHolderNotByWhatItStarts) {
  fs::create_directories(dir);
  auto lock = DataLock::Acquire(dir);
  ASSERT_TRUE(lock);
  std::string error;
  DataLock::Failure why = DataLock::Failure::None;
  EXPECT_FALSE(DataLock::Acquire(dir, &error, &why));
  EXPECT_EQ(why, DataLock::Failure::Held);
  EXPECT_NE(error.find(dir + "/vellaby.lock"), std::string::npos) << error;

  // A helper the game starts (a browser for the store page) outlives it often enough.
  Process helper({"/bin/sleep", "30"}, TempDir() + "/sleep.txt");
  lock.reset();
  EXPECT_TRUE(DataLock::Acquire(dir)) << "the helper must not have kept the folder locked";
}

TEST_F(DataFolderTest, AReadingCommandNeverChangesAnUnreadableStore) {
  fs::create_directories(dir);
  std::ofstream(dir + "/prefs.db") << "not a database, and maybe somebody's progress";
  for (std::vector<std::string> args : {std::vector<std::string>{"get", "game_data"},
                                        {"raw", "game_data"}, {"list"}}) {
    Result r = Tool(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_NE(r.out.find("cannot be read"), std::string::npos) << r.out;
    EXPECT_EQ(Files(), std::vector<std::string>{"prefs.db"}) << args[0];
  }
  EXPECT_EQ(ReadFile(dir + "/prefs.db"), "not a database, and maybe somebody's progress");
}

TEST_F(DataFolderTest, AStoreTheGameWasStoppedWhileMakingReadsEmptyAsTheGameReopensIt) {
  // What a game killed during its first open leaves: a database in WAL mode without the table.
  for (bool withJournal : {true, false}) {
    SCOPED_TRACE(withJournal ? "journal" : "empty file");
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (withJournal) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((dir + "/prefs.db").c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    } else {
      std::ofstream(dir + "/prefs.db").flush();
    }
    const std::string before = ReadFile(dir + "/prefs.db");
    Result list = Tool({"list"});
    EXPECT_EQ(list.code, 0) << list.out;
    EXPECT_EQ(list.out, "");
    Result get = Tool({"get", "game_data"});
    EXPECT_EQ(get.code, 1);
    EXPECT_EQ(get.out, "vellaby-prefs: game_data: no such key\n");
    EXPECT_EQ(ReadFile(dir + "/prefs.db"), before) << "a read changes nothing";
    EXPECT_EQ(Files(), std::vector<std::string>{"prefs.db"});

    ASSERT_EQ(Game(200).code, 0) << "the game makes its table there";
    for (const std::string& name : Files()) EXPECT_EQ(name.find("broken"), std::string::npos) << name;
    EXPECT_EQ(Tool({"get", "game_data"}).code, 0) << "and saves into it";
  }
}

TEST_F(DataFolderTest, AFullDiskStopsTheGameWithOneLineAndTheProgressIsThereOnceThereIsRoom) {
  TmpfsMount disk(dir, 512);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  ASSERT_EQ(Game(200).code, 0);
  Result stored = Tool({"get", "game_data"});
  ASSERT_EQ(stored.code, 0) << stored.out;

  // The reader may leave SQLite's journal files beside the store, with room in them; the game
  // must still find out that nothing it sets could be kept.
  auto files = Files();
  files.push_back("filler");
  std::sort(files.begin(), files.end());
  const std::string bytes = ReadFile(dir + "/prefs.db");
  disk.Fill();
  Result full = Game(200);
  EXPECT_EQ(full.code, 1);
  EXPECT_EQ(full.out, "vellaby: cannot open the preference store " + dir +
                          "/prefs.db: the disk is full; nothing was changed\n");
  EXPECT_EQ(Files(), files);
  EXPECT_TRUE(ReadFile(dir + "/prefs.db") == bytes);

  fs::remove(dir + "/filler");
  EXPECT_EQ(Tool({"get", "game_data"}).out, stored.out);
  EXPECT_EQ(Game(200).code, 0);
}

TEST_F(DataFolderTest, AReadOnlyFolderSaysSoAndItsStoreStillReads) {
  TmpfsMount disk(dir, 1024);
  if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  ASSERT_EQ(Game(200).code, 0);
  Result stored = Tool({"get", "game_data"});
  ASSERT_EQ(stored.code, 0);

  // With the lock file of an earlier run, and without one.
  for (bool lockFile : {true, false}) {
    SCOPED_TRACE(lockFile);
    ASSERT_TRUE(disk.SetReadOnly(false));
    if (!lockFile) fs::remove(dir + "/vellaby.lock");
    ASSERT_TRUE(disk.SetReadOnly(true));
    Result run = Game(200);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("the data folder " + dir + " is read-only"), std::string::npos)
        << run.out;
    if (lockFile) {
      EXPECT_NE(run.out.find(dir + "/prefs.db can be read but not written"), std::string::npos)
          << run.out;
    }
    EXPECT_EQ(run.out.find("cannot create"), std::string::npos) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_EQ(Tool({"get", "game_data"}).out, stored.out);
  }
}

}  // namespace
}  // namespace vellaby::test
