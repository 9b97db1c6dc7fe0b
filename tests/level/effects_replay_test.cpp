// The level's effects played by the game itself: an arrow into the girl of the first level makes
// her blink and leaves a burst that removes itself, and the level is still won by the next shot.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

constexpr const char* kScript = "replays/level_0_0_hit_flash.json";
constexpr int kHitFrame = 234;  // the first arrow strikes the girl in this frame

class EffectsReplayTest : public ::testing::Test {
 protected:
  EffectsReplayTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-effects-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~EffectsReplayTest() override { fs::remove_all(dir); }

  /// Plays the first level with the script from a fresh player, stopping after `frames` frames
  /// (or at the outcome with 0), and returns the level's member of the state dump.
  Json Level(int frames) {
    const std::string run = std::to_string(frames);
    return HeadlessState("--data-dir " + (dir / ("data" + run)).string() + " --scene 3 --input " +
                             std::string(VELLABY_SOURCE_CONTENT) + "/" + kScript +
                             (frames ? " --frames " + run : std::string(" --until-outcome")),
                         dir / ("state" + run + ".json"))["level"];
  }
  static const Json* Named(const Json& list, const std::string& name) {
    for (const Json& e : list)
      if (e["object"] == name) return &e;
    return nullptr;
  }
  fs::path dir;
};

TEST_F(EffectsReplayTest, AHitFlashesTheGirlAndLeavesABurstThatRemovesItself) {
  const Json before = Level(kHitFrame - 1);
  EXPECT_EQ(before["lostLifes"], 0);
  EXPECT_FALSE((*Named(before["effects"]["flashers"], "Girl"))["blinking"].get<bool>());
  EXPECT_EQ(Named(before["effects"]["autoDestroy"], "HitBurst"), nullptr);

  const Json hit = Level(kHitFrame + 3);
  EXPECT_EQ(hit["lostLifes"], 1);
  const Json& girl = *Named(hit["effects"]["flashers"], "Girl");
  EXPECT_TRUE(girl["blinking"].get<bool>());
  EXPECT_GT(girl["flashAmount"].get<float>(), 0.5f) << "white at the moment of the hit";
  const Json* burst = Named(hit["effects"]["autoDestroy"], "HitBurst");
  ASSERT_NE(burst, nullptr) << "a burst where the arrow struck";
  EXPECT_TRUE((*burst)["pending"].get<bool>());
  EXPECT_FALSE((*burst)["disableOnly"].get<bool>());

  // 0.3 s later the burst is gone, the blink is over and the next is still to come.
  const Json later = Level(kHitFrame + 40);
  EXPECT_EQ(Named(later["effects"]["autoDestroy"], "HitBurst"), nullptr);
  const Json& girlLater = *Named(later["effects"]["flashers"], "Girl");
  EXPECT_TRUE(girlLater["blinking"].get<bool>());
  EXPECT_EQ(girlLater["flashAmount"], 0);
  EXPECT_EQ(later["camera"]["shaking"], false);
  EXPECT_EQ(later["camera"]["offset"], Json::array({0, 0, 0}));
  EXPECT_EQ(later["pools"]["objectPoolers"][0]["target"], "VFX");

  const Json won = Level(0);
  EXPECT_EQ(won["state"], "Success");
  EXPECT_EQ(won["stars"], 1) << "a hurt girl is not a three-star rescue";
}

TEST_F(EffectsReplayTest, TheRescuedGirlStopsBlinkingOnceSheHasFallen) {
  const Json end = Level(700);
  EXPECT_EQ(end["state"], "Success");
  EXPECT_FALSE((*Named(end["effects"]["flashers"], "Girl"))["blinking"].get<bool>());
  EXPECT_EQ(end["effects"]["autoDestroy"], Json::array()) << "every burst has removed itself";
}

}  // namespace
}  // namespace vellaby::test
