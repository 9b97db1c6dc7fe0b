// Through the game, signed out: level 1 is won, the win dialog's board button opens the level's
// board with the win just made as the player's own best, and the panel's next button steps to
// level 2, which has no win yet.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {

TEST(BoardReplay, TheWinDialogOpensTheLevelBoard) {
  const std::string dir = ::testing::TempDir() + "vellaby-board-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  struct Row {
    int frames;
    int level;
    bool ownBest;
  };
  for (Row r : {Row{450, 0, true}, Row{520, 1, false}}) {
    SCOPED_TRACE(r.frames);
    const HeadlessRun run = RunHeadless("--data-dir " + dir + "/data-" + std::to_string(r.frames) +
                                            " --scene 3 --frames " + std::to_string(r.frames) + " --input " +
                                            VELLABY_SOURCE_CONTENT + "/replays/level_0_0_win_board.json",
                                        dir + "/state.json");
    ASSERT_TRUE(run.Succeeded() && run.dumped) << run.Describe();
    const Json& b = run.state["leaderboard"];
    ASSERT_TRUE(b.is_object()) << run.state.dump();
    EXPECT_EQ(run.state["dialogs"]["current"], "Win");
    EXPECT_EQ(b["panel"]["showing"], true);
    EXPECT_EQ(b["panel"]["level"], r.level);
    EXPECT_EQ(b["board"], "0_" + std::to_string(r.level));
    EXPECT_EQ(b["online"], false);
    if (r.ownBest) {
      ASSERT_TRUE(b["own"].is_object());
      EXPECT_GE(b["own"]["stars"].get<int>(), 1);
      EXPECT_GT(b["own"]["time"].get<double>(), 0.0);
      EXPECT_GE(b["own"]["arrows"].get<int>(), 1);
      EXPECT_NE(b["panel"]["rows"].get<std::string>().find("/3"), std::string::npos);
    } else {
      EXPECT_TRUE(b["own"].is_null());
      EXPECT_TRUE(b["top"].empty());
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(BoardReplay, TheLevelListOpensTheBoardOfTheNewestLevelAndStepsBack) {
  // Level 1 won, the level list shown again: its Board button opens level 2's board (the newest
  // unlocked, no win yet), and the panel's previous button steps to level 1 and its own best.
  const std::string dir = ::testing::TempDir() + "vellaby-list-board-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  struct Row {
    int frames;
    int level;
  };
  for (Row r : {Row{690, 1}, Row{760, 0}}) {
    SCOPED_TRACE(r.frames);
    const HeadlessRun run = RunHeadless("--data-dir " + dir + "/data-" + std::to_string(r.frames) + " --frames " +
                                            std::to_string(r.frames) + " --input " + VELLABY_SOURCE_CONTENT +
                                            "/replays/level_list_board.json",
                                        dir + "/state.json");
    ASSERT_TRUE(run.Succeeded() && run.dumped) << run.Describe();
    EXPECT_EQ(run.state["dialogs"]["current"], "LevelList");
    const Json& b = run.state["leaderboard"];
    ASSERT_TRUE(b.is_object()) << run.state.dump();
    EXPECT_EQ(b["panel"]["showing"], true);
    EXPECT_EQ(b["board"], "0_" + std::to_string(r.level));
    if (r.level == 0) {
      ASSERT_TRUE(b["own"].is_object());
      EXPECT_EQ(b["own"]["own"], true);
      EXPECT_EQ(b["top"].size(), 1u);
    } else {
      EXPECT_TRUE(b["own"].is_null());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
