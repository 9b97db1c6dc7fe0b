// The props demo, played by the game itself: its script sets off the bomb chain, takes the
// teleport, strikes both helper archers and wins by a helper's arrow; the state dump tells what
// every prop went through.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

TEST(PropsDemoTest, TheScriptSetsOffTheChainStrikesTheHelpersAndWins) {
  const fs::path dir = fs::temp_directory_path() / ("vellaby-props-demo-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string content = VELLABY_SOURCE_CONTENT;
  const HeadlessRun run = RunHeadless("--data-dir " + (dir / "data").string() + " --scene-file " + content +
                                          "/scenes/props_demo.json --input " + content +
                                          "/replays/props_demo.json --until-outcome",
                                      dir / "state.json");
  fs::remove_all(dir);
  ASSERT_TRUE(run.Succeeded() && run.dumped) << run.Describe();
  const Json& d = run.state;

  EXPECT_EQ(d["level"]["state"], "Success") << "won by the single helper's arrow";
  EXPECT_EQ(d["dialogs"]["current"], "Win");
  std::map<std::string, std::string> byName;
  std::map<std::string, int> blasts;
  for (const Json& p : d["level"]["props"]) {
    if (p["kind"] == "Explosion2D") ++blasts[p["state"]];
    else byName[p["name"]] = p["kind"].get<std::string>() + " " + p["state"].get<std::string>();
  }
  const std::map<std::string, std::string> expected{
      {"TNT A", "TNTBomb exploded"},          // the arrow's bomb
      {"TNT B", "TNTBomb exploded"},          // knocked by a crate the first blast threw
      {"Teleport", "ArrowTeleport used"},
      {"DoubleArrowHelper", "DoubleArrowHelper launched"},
      {"Sheep", "Sheep ran off"},             // the double helper's arrow going down
      {"Bird", "Bird shot"},                  // and the one going up
      {"ArrowHelper", "ArrowHelper launched"},
      {"sails", "WindMill turning"},
      {"CompanionBird", "CompanionBird resting"},       // the equipped archer's; the other's is switched off
  };
  EXPECT_EQ(byName, expected);
  // The three blasts (two from the arrow, one from the knock) have cleared themselves away.
  EXPECT_EQ(blasts, (std::map<std::string, int>{})) << "a blast that is gone is not listed";
}

}  // namespace
}  // namespace vellaby::test
