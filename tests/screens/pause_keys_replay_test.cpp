// Through the game: pausing a level from the keyboard, and a pause that holds the level's clock
// still however long the player reads the manual behind it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

class PauseKeysReplayTest : public ::testing::Test {
 protected:
  PauseKeysReplayTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-pause-keys-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  ~PauseKeysReplayTest() override { fs::remove_all(dir); }

  /// The first level after `frames` frames of `script`, from a fresh player.
  Json At(const std::string& script, int frames) {
    const std::string run = std::to_string(frames);
    return HeadlessState("--scene 3 --data-dir " + (dir / ("data" + run)).string() + " --input " +
                             VELLABY_SOURCE_CONTENT + "/replays/" + script + " --frames " + run,
                         dir / ("state" + run + ".json"));
  }
  fs::path dir;
};

// Escape, P and the Pause key each open the pause dialog and close it again; Tab puts the focus
// on the level's pause button and Return presses it.
TEST_F(PauseKeysReplayTest, EscapePAndPauseToggleThePauseDialogAndTabReachesItsButton) {
  struct Step {
    int frame;
    const char* after;
    bool paused;
  } steps[] = {{260, "Escape", true}, {330, "Escape again", false}, {380, "P", true},
               {450, "P again", false},  {500, "Pause", true},        {570, "Pause again", false},
               {680, "Tab, Return", true}, {760, "Escape", false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.after);
    const Json d = At("level_pause_keys.json", s.frame);
    EXPECT_EQ(d["dialogs"]["current"], s.paused ? Json("Pause") : Json(nullptr));
    EXPECT_EQ(d["level"]["state"], "Playing");
  }
  const Json focused = At("level_pause_keys.json", 600);
  EXPECT_EQ(focused["focus"]["selected"], "PauseButton");
  EXPECT_EQ(focused["dialogs"]["current"], nullptr);
}

// Eight topics opened from the manual and closed again, then the manual closed: the clock reads
// what it read when the pause dialog opened, and runs again once the level resumes.
TEST_F(PauseKeysReplayTest, TheManualAndItsTopicsCostThePausedLevelNoTime) {
  const Json paused = At("pause_manual_topics.json", 250);
  ASSERT_EQ(paused["dialogs"]["current"], "Pause");
  const Json topic = At("pause_manual_topics.json", 340);
  EXPECT_EQ(topic["dialogs"]["stack"], Json::parse(R"(["Pause", "ManualBook", "Book"])"));
  const Json back = At("pause_manual_topics.json", 1190);
  EXPECT_EQ(back["dialogs"]["stack"], Json::parse(R"(["Pause"])")) << "all eight topics and the manual closed";
  EXPECT_EQ(back["level"]["curTime"], paused["level"]["curTime"]);
  const Json resumed = At("pause_manual_topics.json", 1260);
  EXPECT_EQ(resumed["dialogs"]["current"], nullptr);
  EXPECT_LT(resumed["level"]["curTime"].get<double>(), paused["level"]["curTime"].get<double>());
}

}  // namespace
}  // namespace vellaby::test
