// The dialog demo scene, clicked through by a script in the real binary, read back from the dump.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

TEST(DialogDemo, OpensClosesWithTheBackKeyAndDumpsTheManager) {
  fs::path dir = fs::temp_directory_path() / ("vellaby-dialog-demo-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The Yes / No button, Escape on the open dialog, then the Message button.
  std::ofstream(dir / "script.json") << R"({"events": [
    {"frame": 10, "pointer": "down", "x": 0.2917, "y": 0.4444},
    {"frame": 11, "pointer": "up", "x": 0.2917, "y": 0.4444},
    {"frame": 40, "key": "Escape"},
    {"frame": 50, "pointer": "down", "x": 0.7083, "y": 0.4444},
    {"frame": 51, "pointer": "up", "x": 0.7083, "y": 0.4444}]})";
  const HeadlessRun run = RunHeadless("--data-dir " + (dir / "data").string() +
                                          " --scene-file " VELLABY_SOURCE_CONTENT "/scenes/dialog_demo.json --input " +
                                          (dir / "script.json").string() + " --frames 90",
                                      dir / "state.json");
  ASSERT_TRUE(run.Succeeded() && run.dumped) << run.Describe();
  EXPECT_EQ(run.stderrText.find("error"), std::string::npos) << run.stderrText;
  EXPECT_EQ(run.state["dialogs"], Json::parse(R"({"current": "Message", "stack": ["Message"],
                                              "showing": ["Message"]})"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
