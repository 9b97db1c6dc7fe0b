// Ads played by the game itself: three wins of the first level in a row bring the interstitial
// house ad over the win dialog; it cannot be closed at first, then its close button ends it and
// both ads load again. On the house-ads demo screen the free-coins button plays a rewarded ad
// that pays when its countdown ends.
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

class AdsReplayTest : public ::testing::Test {
 protected:
  AdsReplayTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-ads-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~AdsReplayTest() override { fs::remove_all(dir); }

  /// The state dump after `frames` frames of `script` from a fresh player.
  Json Dump(const std::string& script, int frames, const std::string& args = "--scene 3") {
    const std::string run = std::to_string(frames);
    return HeadlessState("--data-dir " + (dir / ("data" + run)).string() + " " + args + " --input " +
                             std::string(VELLABY_SOURCE_CONTENT) + "/replays/" + script + " --frames " + run,
                         dir / ("state" + run + ".json"));
  }
  fs::path dir;
};

TEST_F(AdsReplayTest, TheThirdWinShowsTheInterstitialCardAndItsCloseButtonEndsIt) {
  const char* script = "ads_interstitial_after_three_wins.json";
  Json twoWins = Dump(script, 420);
  EXPECT_EQ(twoWins["ads"]["winCounting"], 2);
  EXPECT_EQ(twoWins["ads"]["houseAd"]["showing"], nullptr);

  Json shown = Dump(script, 600);
  EXPECT_EQ(shown["dialogs"]["current"], "Win");
  EXPECT_EQ(shown["ads"]["winCounting"], 0);
  EXPECT_EQ(shown["ads"]["interstitial"]["loadState"], 3);
  EXPECT_EQ(shown["ads"]["houseAd"]["showing"]["rewarded"], false);
  EXPECT_EQ(shown["ads"]["houseAd"]["showing"]["canClose"], false);
  EXPECT_EQ(shown["online"]["events"], Json::array({"wr7vna"}));

  Json closed = Dump(script, 900);
  EXPECT_EQ(closed["ads"]["houseAd"]["showing"], nullptr);
  EXPECT_EQ(closed["ads"]["interstitial"]["state"], "loading") << "loaded again after the close";
  EXPECT_EQ(closed["dialogs"]["current"], "Win") << "the dialog under the ad is untouched";
}

TEST_F(AdsReplayTest, ARewardedAdWatchedToTheEndPaysTheFreeCoinsOnce) {
  const char* script = "ads_rewarded_to_the_end.json";
  const std::string args = "--seed 4 --scene-file " + std::string(VELLABY_SOURCE_CONTENT) + "/scenes/ads_demo.json";
  Json counting = Dump(script, 400, args);
  EXPECT_EQ(counting["ads"]["type"], 1) << "the button asks for the free-coins reward";
  EXPECT_EQ(counting["ads"]["houseAd"]["showing"]["rewarded"], true);
  EXPECT_EQ(counting["ads"]["houseAd"]["showing"]["rewardEarned"], false);
  EXPECT_EQ(counting["save"]["token"], 0) << "nothing before the countdown ends";
  EXPECT_EQ(counting["online"]["events"], Json::array({"ua8jwm"}));

  Json closed = Dump(script, 800, args);
  EXPECT_EQ(closed["save"]["token"], 100);
  EXPECT_EQ(closed["ads"]["houseAd"]["showing"], nullptr);
  EXPECT_EQ(closed["ads"]["rewarded"]["state"], "loading");
}

}  // namespace
}  // namespace vellaby::test
