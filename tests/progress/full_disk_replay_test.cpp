// A level won while the disk fills up, played by the whole game in this process (so that its
// disk can fill at a moment of the level): the run goes on to the win, the player is told once
// in their language, and the win is stored as soon as there is room again, here as the game closes; with no room
// ever, what was stored before the level is still there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/game_app.h"
#include "level/game_manager.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "progress/game_data.h"
#include "support/disk_faults.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

/// What `vellaby-prefs get game_data` prints: the stored record, opened.
Json StoredRecord(const std::string& dataDir) {
  const std::string tool = (fs::path(VELLABY_APP_BINARY).parent_path() / "vellaby-prefs").string();
  std::string out;
  if (FILE* p = ::popen((tool + " --data-dir '" + dataDir + "' get game_data 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return Json::parse(out, nullptr, false);
}

const Json* Level(const Json& record, const std::string& id) {
  for (const Json& l : record["levelData"])
    if (l["id"] == id) return &l;
  return nullptr;
}

TEST(FullDiskReplay, ALevelWonAsTheDiskFillsIsToldOnceAndStoredWhenThereIsRoom) {
  struct Row {
    const char* what;
    bool roomAgain;  // the disk frees once a save has failed
    const char* desktopLocale;
    const char* message;  // the player's language
  } rows[] = {{"room again before the game closes", true, "C", "Your progress could not be saved: the disk is full"},
              {"no room until the game has gone", false, "de_DE.UTF-8",
               "Dein Fortschritt konnte nicht gespeichert werden: Der Datenträger ist voll"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ::setenv("LC_ALL", row.desktopLocale, 1);
    const fs::path dir = fs::temp_directory_path() / ("vellaby-full-disk-" + std::to_string(::getpid()) +
                                                      (row.roomAgain ? "-room" : "-full"));
    fs::remove_all(dir);
    // Full from 0.9 s into the level's clock on, for every write the store makes; or, where
    // there is room again, for the first write that finds it full.
    bool filled = false;
    int refused = 0;
    FaultyDisk disk(FaultyDisk::Fault::Full, [&] {
      GameManager* gm = GameManager::Find();
      filled = filled || (gm && gm->data.timeLimit - gm->curTime_ >= 0.9f);
      if (!filled || (row.roomAgain && refused > 0)) return false;
      ++refused;
      return true;
    });
    AppOptions opt;
    opt.headless = true;
    opt.dataDir = (dir / "data").string();
    opt.contentDir = VELLABY_SOURCE_CONTENT;
    opt.scene = 4;
    opt.inputFile = std::string(VELLABY_SOURCE_CONTENT) + "/replays/level_0_1_win.json";
    opt.untilOutcome = true;
    opt.dumpState = (dir / "state.json").string();
    LogCapture log;
    const int code = RunApp(opt);
    ::unsetenv("LC_ALL");
    ASSERT_EQ(code, 0);

    std::ifstream in(opt.dumpState);
    const Json state = Json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["level"]["state"], "Success");
    EXPECT_EQ(state["level"]["stars"], 3);
    EXPECT_EQ(state["saving"]["pending"], true);
    EXPECT_EQ(state["saving"]["lastFailure"], "the disk is full");
    EXPECT_EQ(state["saving"]["playerTold"], 1);
    const std::string message = row.message;
    const Json& toast = state["toast"];
    EXPECT_TRUE(toast["showing"] == message || (toast["queued"].is_array() && toast["queued"].size() == 1 &&
                                                toast["queued"][0] == message))
        << toast.dump();

    // The win: three stars on this level, and the next one open.
    const Json record = StoredRecord(opt.dataDir);
    ASSERT_TRUE(record.is_object());
    const Json* won = Level(record, "1_0");
    const Json* next = Level(record, "2_0");
    ASSERT_TRUE(won && next) << record.dump();
    if (row.roomAgain) {
      EXPECT_EQ(record, state["save"]) << "the record in memory is the one stored";
      EXPECT_EQ((*won)["stars"], 3);
      EXPECT_EQ((*next)["unlocked"], 1);
      EXPECT_TRUE(log.Contains("the player data was saved after 1 failed attempt"));
    } else {
      EXPECT_EQ((*won)["stars"], 0) << "what was stored before the level";
      EXPECT_EQ((*next)["unlocked"], 0);
      EXPECT_TRUE(log.Contains("could not be saved as the game closed: the disk is full"));
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace vellaby::test
