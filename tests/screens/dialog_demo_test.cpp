// The dialog demo scene, clicked through by a script in the real binary, read back from the dump.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/json.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Runs the real binary on the demo scene with scripted clicks and a key, then reads the result
// from the state dump and the error output. One dialog is opened and closed with Escape before
// another is opened, with frames between the steps for the animations. The dump must show Message
// alone, so a first dialog that failed to close would appear in the stack.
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
  // Error output goes to a file, so that error messages can be found even when the game exits with
  // 0.
  std::string cmd = std::string(VELLABY_APP_BINARY) + " --headless --data-dir " +
                    (dir / "data").string() + " --scene-file " VELLABY_SOURCE_CONTENT
                    "/scenes/dialog_demo.json --input " + (dir / "script.json").string() +
                    " --frames 90 --dump-state " + (dir / "state.json").string() + " 2>" +
                    (dir / "err.txt").string();
  int status = std::system(cmd.c_str());
  // The exit status below has a meaning only if the process ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream err(dir / "err.txt");
  // The extra parentheses keep this from being read as a function declaration.
  std::string errText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(errText.find("error"), std::string::npos) << errText;
  Json state = Json::parse(std::ifstream(dir / "state.json"));
  // The whole object is compared, so an unexpected extra entry fails as well.
  EXPECT_EQ(state["dialogs"], Json::parse(R"({"current": "Message", "stack": ["Message"],
                                              "showing": ["Message"]})"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
