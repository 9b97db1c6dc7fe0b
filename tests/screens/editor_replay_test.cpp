// The workshop played by the game itself from a fresh data folder: the committed session builds
// a two-rope level from the palette, moves and undoes, saves, proves and plays it to a win; the
// editor comes back as it was left; a level file plays from the command line; and the work in
// progress outlives a game killed outright.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

class EditorReplayTest : public ::testing::Test {
 protected:
  EditorReplayTest() {
    dir = fs::temp_directory_path() / ("vellaby-editor-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~EditorReplayTest() override { fs::remove_all(dir); }
  std::string Script() const { return std::string(VELLABY_SOURCE_CONTENT) + "/replays/editor_build_level.json"; }
  std::string Data() const { return (dir / "data").string(); }
  static Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(std::string((std::istreambuf_iterator<char>(in)), {}), nullptr, false);
  }
  fs::path dir;
};

TEST_F(EditorReplayTest, TheSessionBuildsProvesAndWinsItsLevel) {
  Json d = HeadlessState("--data-dir " + Data() + " --input " + Script() + " --until-outcome --frames 1500",
                         dir / "state.json");
  EXPECT_EQ(d["level"]["state"], "Success");
  EXPECT_EQ(d["level"]["stars"], 3);
  const Json& e = d["editor"];
  EXPECT_TRUE(e["playing"]);
  EXPECT_EQ(e["proof"]["state"], "proven");
  EXPECT_EQ(e["undoDepth"], 2) << "two placings; the move was undone";
  EXPECT_EQ(e["redoDepth"], 1);
  ASSERT_EQ(e["level"]["ropes"].size(), 2u);
  EXPECT_EQ(e["level"]["ropes"][1]["anchor"], Json::array({4.75, 2.75})) << "back where it was placed";
  // Saved with its proof, and a player's win leaves the record's levels alone.
  ASSERT_EQ(e["workshop"]["levels"].size(), 1u);
  EXPECT_TRUE(e["workshop"]["levels"][0]["proven"]);
  const Json saved = ReadJson(fs::path(Data()) / "levels" / e["workshop"]["levels"][0]["file"].get<std::string>());
  EXPECT_EQ(saved["proof"]["stars"], 3);
  EXPECT_EQ(saved["author"].is_string(), true);
}

TEST_F(EditorReplayTest, AfterTheWinTheEditorComesBackAsItWasLeft) {
  Json d = HeadlessState("--data-dir " + Data() + " --input " + Script() + " --frames 1300", dir / "state.json");
  const Json& e = d["editor"];
  EXPECT_TRUE(e["open"]);
  EXPECT_FALSE(e["playing"]);
  EXPECT_EQ(e["proof"]["state"], "proven");
  EXPECT_EQ(e["objects"].size(), 3u) << "the archer and two ropes";
  EXPECT_EQ(d["scene"]["name"], "My level 1");
  EXPECT_EQ(d["dialogs"]["themeShop"]["workshop"], nullptr) << "the world map has closed";
}

TEST_F(EditorReplayTest, ALevelFilePlaysFromTheCommandLineAndABadOneStopsBeforeTheData) {
  // The session's level, once saved, is a file any game can play.
  HeadlessState("--data-dir " + Data() + " --input " + Script() + " --until-outcome --frames 1500", dir / "first.json");
  fs::path level;
  for (const auto& f : fs::directory_iterator(fs::path(Data()) / "levels"))
    if (f.path().extension() == ".json" && f.path().filename().string()[0] != '.') level = f.path();
  ASSERT_FALSE(level.empty());
  const fs::path other = dir / "other";
  const fs::path tap = dir / "tap.json";
  std::ofstream(tap) << R"({"events": [{"frame": 260, "pointer": "down", "x": 0.5, "y": 0.3},
                                      {"frame": 262, "pointer": "up", "x": 0.5, "y": 0.3}]})";
  Json d = HeadlessState("--data-dir " + other.string() + " --play-level " + level.string() + " --input " +
                             tap.string() + " --frames 300",
                         dir / "play.json");
  EXPECT_EQ(d["scene"]["name"], "My level 1");
  EXPECT_EQ(d["level"]["curArrow"], 5) << "its own arrow limit";
  const fs::path bad = dir / "bad.json";
  std::ofstream(bad) << R"({"theme": 0, "level": 0, "ropes": [{"id": "a", "character": "girl", "anchor": [0, 3], "length": 6, "lenght": 6}]})";
  HeadlessRun r = RunHeadless("--data-dir " + (dir / "third").string() + " --play-level " + bad.string(), dir / "bad_state.json");
  EXPECT_EQ(r.exitCode, 2) << r.Describe();
  EXPECT_NE(r.stderrText.find("lenght"), std::string::npos) << r.stderrText;
  EXPECT_FALSE(fs::exists(dir / "third" / "prefs.db")) << "checked before the player's data is opened";
}

TEST_F(EditorReplayTest, TheWorkInProgressOutlivesAKilledGame) {
  // The session's first edits, then a game that runs on until it is killed.
  Json script = ReadJson(Script());
  Json events = Json::array();
  for (const Json& ev : script["events"])
    if (ev["frame"].get<int>() <= 520) events.push_back(ev);
  std::ofstream(dir / "edits.json") << Json{{"events", events}}.dump();
  const std::string cmd = std::string(VELLABY_APP_BINARY) + " --headless --data-dir " + Data() + " --input " +
                          (dir / "edits.json").string() + " --frames 2000000 >/dev/null 2>&1";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const fs::path autosave = fs::path(Data()) / "levels" / ".autosave.json";
  bool twoRopes = false;
  for (int i = 0; i < 1200 && !twoRopes; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!fs::exists(autosave)) continue;
    const Json a = ReadJson(autosave);
    twoRopes = a.is_object() && a["level"]["ropes"].size() == 2;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(twoRopes) << "the autosave never held both ropes";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the game was still running when killed";
  // The next game opens the workshop and finds the level as the killed one left it.
  Json back = Json::array();
  for (const Json& ev : script["events"])
    if (ev["frame"].get<int>() <= 430) back.push_back(ev);
  std::ofstream(dir / "back.json") << Json{{"events", back}}.dump();
  Json d = HeadlessState("--data-dir " + Data() + " --input " + (dir / "back.json").string() + " --frames 470",
                         dir / "state.json");
  EXPECT_TRUE(d["editor"]["open"]);
  EXPECT_EQ(d["editor"]["level"]["ropes"].size(), 2u);
}

}  // namespace
}  // namespace vellaby::test
