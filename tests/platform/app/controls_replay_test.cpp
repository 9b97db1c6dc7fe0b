// The game played without a mouse, by the game itself: the committed key and controller scripts
// win the first level and reach the level list, and a window that loses focus in a level
// pauses it (and nowhere else).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

class ControlsReplayTest : public ::testing::Test {
 protected:
  ControlsReplayTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-controls-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ControlsReplayTest() override { fs::remove_all(dir); }

  /// Plays `script` (a path) headless on a new player's data and returns the state dump.
  Json Run(const std::string& script, const std::string& args) {
    fs::remove_all(dir / "data");
    return HeadlessState("--data-dir " + (dir / "data").string() + " " + args + " --input " + script,
                         dir / "state.json");
  }
  std::string Shipped(const std::string& name) {
    return std::string(VELLABY_SOURCE_CONTENT) + "/replays/" + name;
  }
  std::string Written(const std::string& events) {
    const fs::path p = dir / "script.json";
    std::ofstream(p) << "{\"events\": [" << events << "]}";
    return p.string();
  }
  fs::path dir;
};

TEST_F(ControlsReplayTest, KeysAloneAndAControllerAloneWinTheFirstLevel) {
  for (const char* script : {"level_0_0_win_keys.json", "level_0_0_win_pad.json"}) {
    SCOPED_TRACE(script);
    // The run is bounded by the level's outcome and not by a frame count.
    Json d = Run(Shipped(script), "--scene 3 --until-outcome");
    EXPECT_EQ(d["level"]["state"], "Success");
    EXPECT_EQ(d["dialogs"]["current"], "Win");
    // The count is still 3 when nothing was shot, as the focus test below checks, so 2 means a
    // single arrow was used.
    EXPECT_EQ(d["level"]["curArrow"], 2.0) << "with one arrow";
  }
}

TEST_F(ControlsReplayTest, KeysAloneReachTheLevelListFromHome) {
  Json d = Run(Shipped("navigate_keys.json"), "--frames 340");
  EXPECT_EQ(d["dialogs"]["current"], "LevelList");
  EXPECT_EQ(d["dialogs"]["levelList"]["theme"], 0);
  EXPECT_EQ(d["focus"]["selected"], "Level Button") << "the first level has the focus";
}

TEST_F(ControlsReplayTest, LosingFocusPausesALevelInPlayOnly) {
  // Frame 150's tap closes the first-run tutorial; by frame 200 the level is in play.
  const std::string tutorialClosed = R"({"frame": 150, "pointer": "down", "x": 0.5, "y": 0.3},
                                        {"frame": 152, "pointer": "up", "x": 0.5, "y": 0.3},)";
  struct Case {
    const char* name;
    std::string events;
    std::string args;
    // Json and not a string, so that a case can expect null, meaning that no dialog is open.
    Json dialog;
  };
  // In the first case the pointer goes down at frame 180 and is never released, so the bow is
  // still drawn when the focus goes at frame 200. The pause must not count as letting go. The runs
  // end at frame 240, which leaves 40 frames for the dialog to appear.
  const Case cases[] = {
      {"focus lost mid-pull in a level",
       tutorialClosed + R"({"frame": 180, "pointer": "down", "x": 0.5, "y": 0.5},
                           {"frame": 190, "pointer": "move", "x": 0.3, "y": 0.35},
                           {"frame": 200, "window": "focus_lost"})",
       "--scene 3 --frames 240", "Pause"},
      {"Start on the controller", tutorialClosed + R"({"frame": 200, "pad": "button", "button": "start"})",
       "--scene 3 --frames 240", "Pause"},
      {"focus lost on the home screen", R"({"frame": 200, "window": "focus_lost"})", "--frames 240",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json d = Run(Written(c.events), c.args);
    EXPECT_EQ(d["dialogs"]["current"], c.dialog);
    // Only the cases that start in a level have a level state and arrows to check.
    if (c.dialog == "Pause") {
      EXPECT_EQ(d["level"]["state"], "Playing");
      EXPECT_EQ(d["level"]["curArrow"], 3.0) << "nothing was shot on the way out";
    }
  }
}

}  // namespace
}  // namespace vellaby::test
