// The home screen's committed scripts, played by the game itself from a fresh data folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

class HomeReplayTest : public ::testing::Test {
 protected:
  HomeReplayTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-home-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~HomeReplayTest() override { fs::remove_all(dir); }

  Json Run(const std::string& script, int frames) {
    return HeadlessState("--data-dir " + (dir / "data").string() + " --input " + VELLABY_SOURCE_CONTENT +
                             "/replays/" + script + " --frames " + std::to_string(frames),
                         dir / "state.json");
  }
  fs::path dir;
};

TEST_F(HomeReplayTest, TheStarButtonReportsTheVisitAndAsksForTheStorePage) {
  Json d = Run("rate_from_home.json", 230);
  EXPECT_EQ(d["online"]["events"], Json::parse(R"(["hy2cxe"])"));
  EXPECT_EQ(d["online"]["urls"],
            Json::parse(R"(["https://play.google.com/store/apps/details?id=games.vellaby.archery"])"));
  EXPECT_EQ(d["save"]["userRated"], 0) << "only the rate dialog's yes marks the record";
  EXPECT_EQ(d["dialogs"]["current"], nullptr);
}

TEST_F(HomeReplayTest, ThePageArrowsSlideRoundTheWorldsBothWays) {
  Json d = Run("theme_pages.json", 420);  // next three times round to the first, then previous
  EXPECT_EQ(d["online"]["events"], Json::parse(R"(["zn5tbo"])"));
  const Json& shop = d["dialogs"]["themeShop"];
  // From page 0, three next steps give 1, 2 and 0, and previous then wraps to 2, the last of
  // three.
  EXPECT_EQ(shop["page"], 2);
  ASSERT_EQ(shop["cards"].size(), 3u);
  EXPECT_EQ(shop["cards"][0]["unlocked"], true);
  EXPECT_EQ(shop["cards"][1], Json::parse(R"({"unlocked": false, "price": 20})"));
  EXPECT_EQ(d["fader"]["covered"], false);
}

// The dump names the game's services in the order the boot made them, which is the reverse of
// the order they go in: the configuration and the record first, each service once, and the home
// screen's controller only while its scene lives.
TEST_F(HomeReplayTest, TheBootMakesEachServiceOnceInAnOrderTheTeardownReverses) {
  Json d = Run("rate_from_home.json", 230);
  std::vector<std::string> made = d["context"].get<std::vector<std::string>>();
  auto at = [&](const std::string& name) { return std::find(made.begin(), made.end(), name) - made.begin(); };
  for (const char* name : {"ConfigController", "GameData", "AudioController", "DialogDB", "ThemeShop",
                           "SkinShop", "CloudDataManager", "FirebaseController", "MainController"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(std::count(made.begin(), made.end(), name), 1);
  }
  EXPECT_EQ(made.front(), "ConfigController");
  EXPECT_LT(at("GameData"), at("ThemeShop")) << "the shops add their entries to a record already made";
  EXPECT_LT(at("GameData"), at("SkinShop"));
  EXPECT_LT(at("CloudDataManager"), at("FirebaseController"));
  EXPECT_EQ(made.back(), "MainController");
}

}  // namespace
}  // namespace vellaby::test
