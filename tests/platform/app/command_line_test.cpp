// The vellaby command: bad input is one clear line and a failing exit, and nothing is stored.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "support/headless_run.h"
#include "platform/storage/pref_store.h"
#include "progress/pref_cipher.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Runs the built program through the shell and judges it from outside, by its exit code, its error
// output and the files it leaves. Run hands back the first two as a Result, and Write puts input
// files into the test's own temporary folder. That folder is named after the process and the test,
// so tests running side by side do not meet, and it is removed at both ends. Runs within one test
// share a data folder, so whatever one run or the test itself stores there is seen by the next
// run.
struct Result {
  int code;
  std::string err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-cli-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~CommandLineTest() override { fs::remove_all(dir); }

  /// Runs the game with `args`, in the test's data folder unless `args` names one. The default
  /// folder is under the test's own, so a run that fell back to it is seen and harms nothing.
  Result Run(const std::string& args) {
    const std::string data =
        args.find("--data-dir") == std::string::npos ? " --data-dir " + (dir / "data").string() : "";
    std::string cmd = "XDG_DATA_HOME=" + (dir / "home").string() + " timeout 120 " + VELLABY_APP_BINARY + data +
                      " " + args + " 2>" + (dir / "err.txt").string() + " >/dev/null";
    int status = std::system(cmd.c_str());
    std::ifstream in(dir / "err.txt");
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

TEST_F(CommandLineTest, BadOptionsAndFilesFailWithOneLineAndStoreNothing) {
  std::string unknownComponent = Write("bad_scene.json",
      R"({"objects": [{"name": "Gate", "components": [{"type": "Portcullis"}]}]})");
  std::string unknownField = Write("bad_field.json",
      R"({"objects": [{"name": "Boot", "components": [{"type": "LoadingScene", "loadTime": 2}]}]})");
  std::string badInput = Write("bad_input.json", R"({"events": [{"frame": "soon"}]})");
  // The faults a player's or an author's file can hold: each must be a line, never an abort.
  std::string actionNumber =
      Write("action_number.json", R"({"events": [{"frame": 3, "key": "Escape", "action": 5}]})");
  std::string overflow = Write("overflow.json", R"({"objects": [{"name": "Far", "position": [1e400, 0]}]})");
  std::string deep, tall;
  for (int i = 0; i < 20000; ++i) deep += R"({"name": "In", "children": [)";
  for (int i = 0; i < 20000; ++i) deep += "]}";
  for (int i = 0; i < 101; ++i) tall += R"({"name": "In", "children": [)";
  for (int i = 0; i < 101; ++i) tall += "]}";
  std::string deepChildren = Write("deep_children.json", R"({"objects": [)" + deep + "]}");
  std::string tallChildren = Write("tall_children.json", R"({"objects": [)" + tall + "]}");
  std::string flatCamera = Write("flat_camera.json",
      R"({"objects": [{"name": "Eye", "components": [{"type": "Camera", "orthographicSize": 0}]}]})");
  fs::create_directories(dir / "overflowing_content");
  Write("overflowing_content/build.json", R"({"scenes": ["scenes/loading.json", 1e400]})");
  const std::pair<std::string, std::string> cases[] = {
      {"--headless --frames abc", "--frames: 'abc'"},
      {"--headless --content /nonexistent", "/nonexistent"},
      {"--headless --scene-file " + unknownComponent, "bad_scene.json: object 'Gate': unknown component type 'Portcullis'"},
      {"--headless --scene-file " + unknownField, "bad_field.json: object 'Boot': LoadingScene: unknown field 'loadTime'"},
      {"--headless --scene-file " + (dir / "missing.json").string(), "missing.json: file not found"},
      {"--headless --input " + badInput, "bad_input.json: event 0"},
      {"--headless --input " + actionNumber, "action_number.json: event 0: \"action\" must be"},
      {"--headless --scene-file " + overflow, "overflow.json:1:43: the number 1e400 is too large"},
      {"--headless --scene-file " + deepChildren, "deep_children.json:1:3570: nested more than 256"},
      {"--headless --scene-file " + tallChildren, "tall_children.json: object 'In': objects nest more than 100 deep"},
      {"--headless --scene-file " + flatCamera, "object 'Eye': Camera: orthographicSize: must be above 0"},
      {"--headless --content " + (dir / "overflowing_content").string(), "build.json:1:36: the number 1e400 is too large"},
      {"--headless --scene 99", "no scene with build index 99"},
      {"--headless --seed -4", "--seed"},
      {"--headless --bogus", "--bogus"},
      // Every option that takes a value refuses an empty one, by name, rather than falling back
      // to its default (the real data folder, a run without end, the boot instead of a scene).
      {"--headless --frames ''", "--frames: an empty value"},
      {"--headless --frames 5 --scene ''", "--scene: an empty value"},
      {"--headless --frames 5 --data-dir ''", "--data-dir: an empty value"},
      {"--headless --frames 5 --content ''", "--content: an empty value"},
      {"--headless --frames 5 --scene-file ''", "--scene-file: an empty value"},
      {"--headless --frames 5 --input ''", "--input: an empty value"},
      {"--headless --frames 5 --dump-state ''", "--dump-state: an empty value"},
      {"--headless --frames 5 --screenshot ''", "--screenshot: an empty value"},
      {"--headless --frames 5 --seed ''", "--seed: an empty value"},
      {"--headless --frames 5 --now ''", "--now: an empty value"},
      // Only times a clock can show: no overflowing stamps reach the save.
      {"--headless --frames 5 --now 1e300", "--now: '1e300' is not a time"},
      {"--headless --frames 5 --now 253402300800", "--now: '253402300800' is not a time"},
      {"--headless --frames 5 --now inf", "--now: 'inf'"},
      {"--headless --frames 5 --now nan", "--now: 'nan'"},
      {"--headless --frames 5 --now -1", "--now"},
  };
  for (auto& [args, needle] : cases) {
    Result r = Run(args);
    EXPECT_NE(r.code, 0) << args;
    EXPECT_NE(r.err.find(needle), std::string::npos) << args << "\nstderr: " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << "\nstderr: " << r.err;
    EXPECT_FALSE(fs::exists(dir / "data" / "prefs.db")) << args;
    EXPECT_FALSE(fs::exists(dir / "home" / "vellaby")) << args;
  }
  // The last second a clock shows is a time like any other.
  EXPECT_EQ(Run("--headless --frames 2 --now 253402300799").code, 0);
}

// A content folder that is the shipped one but for the files given: everything else links back.
fs::path ContentWith(const fs::path& where, const std::vector<std::pair<std::string, std::string>>& files) {
  const fs::path source = VELLABY_SOURCE_CONTENT;
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    const fs::path rel = fs::relative(entry.path(), source);
    if (entry.is_directory()) fs::create_directories(where / rel);
    else fs::create_symlink(entry.path(), where / rel);
  }
  for (const auto& [name, text] : files) {
    fs::remove(where / name);
    std::ofstream(where / name) << text;
  }
  return where;
}

TEST_F(CommandLineTest, ABootWhoseNextSceneCannotLoadStopsWithOneError) {
  const std::string firstTwo = R"({"scenes": ["scenes/loading.json", "scenes/data_transfer.json"]})";
  const std::pair<const char*, std::vector<std::pair<std::string, std::string>>> cases[] = {
      {"garbage main menu", {{"scenes/main_menu.json", "{\"objects\": [ garbage"}}},
      {"no build index 2", {{"build.json", firstTwo}}},
      {"data-transfer scene broken", {{"scenes/data_transfer.json", "[]"}}},
  };
  for (const auto& [name, files] : cases) {
    SCOPED_TRACE(name);
    const fs::path content = ContentWith(dir / "content" / name, files);
    // Without an end of its own the boot would wait on its full bar for ever: a bound stops it.
    const Result r = Run("--headless --content '" + content.string() + "'");
    EXPECT_EQ(r.code, 2) << r.err;
    size_t errors = 0;
    for (size_t at = r.err.find("error: "); at != std::string::npos; at = r.err.find("error: ", at + 1)) ++errors;
    EXPECT_EQ(errors, 1u) << r.err;
    EXPECT_NE(r.err.find("error: scene not loaded: "), std::string::npos) << r.err;
  }
}

TEST_F(CommandLineTest, StoredTextsNestedTooDeepStartTheGameFromWhatItKnows) {
  // Far deeper than any walk over a document can go on the stack.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  {
    EngineOptions eo;
    eo.contentDir = VELLABY_SOURCE_CONTENT;
    Engine engine(eo);  // the salts of the encrypted save text
    fs::create_directories(dir / "data");
    auto store = PrefStore::Open((dir / "data" / "prefs.db").string());
    ASSERT_TRUE(store);
    store->SetString("game_data",
                     PrefCipher::Seal("game_data", R"({"token": 5, "x": )" + deep + "}", PrefSalts::Current()));
    store->SetString("game_config", R"({"coinsPerStar": 1, "x": )" + deep + "}");
  }
  const HeadlessRun r = RunHeadless("--data-dir " + (dir / "data").string() + " --frames 200", dir / "out.json");
  ASSERT_TRUE(r.Succeeded() && r.dumped) << r.Describe();
  EXPECT_NE(r.stderrText.find("the stored save text was not loaded, at line 1, column 274: nested more "
                       "than 256 lists or objects deep"),
            std::string::npos)
      << r.stderrText;
  const Json& dump = r.state;
  EXPECT_EQ(dump["save"]["musicVol"], 0.8) << "first-run defaults";
  EXPECT_NE(dump["save"]["token"], 5) << "nothing of the unreadable text is taken";
}

TEST_F(CommandLineTest, HeadlessBootDumpsTheActiveScene) {
  const std::string data = "--data-dir " + (dir / "data").string();
  // The same dump file both times: the second run's must be read, never the first's left behind.
  HeadlessRun r = RunHeadless(data + " --frames 200", dir / "out.json");
  ASSERT_TRUE(r.Succeeded() && r.dumped) << r.Describe();
  ASSERT_TRUE(r.state.is_object());
  EXPECT_EQ(r.state["scene"]["buildIndex"], 2);
  EXPECT_EQ(r.state["scene"]["name"], "MainMenu");

  r = RunHeadless(data + " --scene 3 --frames 200", dir / "out.json");
  ASSERT_TRUE(r.Succeeded() && r.dumped) << r.Describe();
  EXPECT_EQ(r.state["scene"]["buildIndex"], 3);
}

TEST_F(CommandLineTest, HelpListsTheOptions) {
  // Run throws standard output away, so this command is built by hand to capture the help text
  // from there.
  std::string cmd = std::string(VELLABY_APP_BINARY) + " --help > " + (dir / "help.txt").string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir / "help.txt");
  std::string help((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* opt : {"--headless", "--data-dir", "--content", "--scene", "--scene-file", "--input",
                          "--frames", "--dump-state", "--seed"})
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

}  // namespace
}  // namespace vellaby::test
