// Ads played by the game itself: three wins of the first level in a row bring the interstitial
// house ad over the win dialog; it cannot be closed at first, then its close button ends it and
// both ads load again. The back key over the card is the card's, and the win dialog under it
// stays. On the house-ads demo screen the free-coins button plays a rewarded ad that pays when its
// countdown ends; with ads that do not fill, the out-of-coins dialog's button says so.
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
  /// A content folder like the shipped one whose house ads never fill.
  std::string ContentWithoutFill() {
    const fs::path source = VELLABY_SOURCE_CONTENT, root = dir / "content";
    fs::create_directories(root / "config");
    for (const auto& e : fs::directory_iterator(source))
      if (e.path().filename() != "config") fs::create_directory_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(source / "config"))
      if (e.path().filename() != "house_ads.json") fs::create_symlink(e.path(), root / "config" / e.path().filename());
    Json ads = Json::parse(std::ifstream(source / "config" / "house_ads.json"));
    ads["fillRate"] = 0.0;
    std::ofstream(root / "config" / "house_ads.json") << ads.dump(1);
    return root.string();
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

namespace vellaby::test {
namespace {

TEST_F(AdsReplayTest, TheBackKeyOverTheCardIsTheCardsAndTheWinDialogStaysForItsNextButton) {
  const char* script = "ads_back_key_over_win.json";
  Json counting = Dump(script, 700);  // Escape while the card counts down
  EXPECT_EQ(counting["ads"]["houseAd"]["showing"]["canClose"], false) << "the card stays";
  EXPECT_EQ(counting["dialogs"]["current"], "Win") << "and the key never reached the dialog under it";

  Json closed = Dump(script, 960);  // Escape once it may close, then Escape on the win dialog
  EXPECT_EQ(closed["ads"]["houseAd"]["showing"], nullptr);
  EXPECT_EQ(closed["dialogs"]["current"], "Win") << "a finished level keeps its result up";
  EXPECT_EQ(closed["level"]["state"], "Success");

  Json next = Dump(script, 1100);  // its Next button still works
  EXPECT_EQ(next["scene"]["buildIndex"], 4);
  EXPECT_EQ(next["level"]["state"], "Playing");
}

TEST_F(AdsReplayTest, WithoutAFillTheFreeCoinsButtonSaysWhyInThePlayersLanguage) {
  const std::string content = ContentWithoutFill();
  struct Case {
    const char* lang;
    const char* text;
  } cases[] = {{"en_GB.UTF-8", "No video is ready yet. Try again in a moment."},
               {"fr_FR.UTF-8", "Aucune vidéo n'est encore prête. Réessaie dans un instant."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string run = "620";
    Json d = HeadlessState("--content " + content + " --now 1800000000 --data-dir " +
                               (dir / ("data-" + std::string(c.lang))).string() + " --input " +
                               VELLABY_SOURCE_CONTENT + "/replays/free_coins_no_video.json --frames " + run,
                           dir / "state.json", std::string("env -u LC_ALL -u LC_MESSAGES LANG=") + c.lang);
    EXPECT_EQ(d["dialogs"]["current"], "OutOfResource");
    EXPECT_EQ(d["toast"]["showing"], c.text);
    EXPECT_EQ(d["ads"]["lastNotice"], "video_not_ready");
    EXPECT_EQ(d["ads"]["rewarded"]["state"], "loading") << "asked for again at once";
    EXPECT_GE(d["ads"]["rewardedReload"]["failures"].get<int>(), 1);
  }
}

}  // namespace
}  // namespace vellaby::test
