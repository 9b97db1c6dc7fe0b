// Through the game: a hint bought part way through a level, from where the player stands, and
// followed to a win.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

class HintReplayTest : public ::testing::Test {
 protected:
  HintReplayTest() {
    dir = fs::temp_directory_path() / ("vellaby-hint-replay-" + std::to_string(getpid()));
    fs::remove_all(dir);
  }
  ~HintReplayTest() override { fs::remove_all(dir); }

  /// A player with 100 coins, in a data folder of its own per run.
  std::string Player(const std::string& run) {
    const fs::path data = dir / ("data" + run);
    fs::create_directories(data);
    const fs::path save = dir / "save.json";
    std::ofstream(save) << R"({"token": 100})";
    const std::string prefs = (fs::path(VELLABY_APP_BINARY).parent_path() / "vellaby-prefs").string();
    EXPECT_EQ(std::system((prefs + " --data-dir " + data.string() + " set game_data --file " + save.string() +
                           " >/dev/null").c_str()),
              0);
    return data.string();
  }
  /// Level 0_2 after `frames` frames of the hint script (or until its outcome), from a fresh player.
  Json At(int frames) {
    const std::string run = frames > 0 ? std::to_string(frames) : "end";
    return HeadlessState("--scene 5 --data-dir " + Player(run) + " --input " +
                             VELLABY_SOURCE_CONTENT + "/replays/level_0_2_hint.json" +
                             (frames > 0 ? " --frames " + run : " --until-outcome"),
                         dir / ("state" + run + ".json"));
  }
  fs::path dir;
};

// The first shot cuts one rope; H then buys a hint for the other from there (the price paid,
// the ghost up with its path), the script shoots as the ghost says, and the level is won.
TEST_F(HintReplayTest, AHintBoughtPartWayIsFollowedToAWin) {
  const Json before = At(300);
  EXPECT_EQ(before["hint"]["state"], "idle");
  EXPECT_EQ(before["hint"]["cost"], 30);
  const int coins = before["save"]["token"];
  EXPECT_EQ(coins, 100);
  EXPECT_LT(before["level"]["curVics"], before["level"]["remainMonsters"]) << "one rope cut already";

  const Json shown = At(312);
  ASSERT_EQ(shown["hint"]["state"], "shown");
  EXPECT_EQ(shown["save"]["token"], coins - 30);
  EXPECT_TRUE(shown["hint"]["ghost"]);
  EXPECT_GT(shown["hint"]["path"], 10);
  EXPECT_GE(shown["hint"]["frame"], 310);

  const Json end = At(0);
  EXPECT_EQ(end["level"]["state"], "Success");
  EXPECT_EQ(end["hint"]["state"], "idle") << "the ghost went with the shot";
}

}  // namespace
}  // namespace vellaby::test
