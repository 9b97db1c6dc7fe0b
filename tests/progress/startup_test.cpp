// The signed-out start-up through the real boot scenes: the record is loaded before anything
// past the loading scene touches it, whatever scene the run goes to.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/pref_store.h"
#include "services/cloud_data_manager.h"
#include "services/firebase_controller.h"
#include "progress/game_constants.h"
#include "progress/prefs.h"
#include "progress_fixture.h"
#include "screens/loading_scene.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {

// Holds just two levels and two themes, so 30 level entries after the boot prove that the gaps
// were filled, while the 640 tokens and the 3 stars on 0_0 prove that nothing stored was lost. The
// volume of 0.5 differs from the first-run default of 0.8 and is exact as a float, so it can be
// compared with plain equality.
constexpr const char* kProgress =
    R"({"musicVol": 0.5, "soundVol": 0.25, "gameLevel": 1, "token": 640, "curThemId": 1,
        "themeData": [{"id": "0", "unlocked": 1}, {"id": "1", "unlocked": 1}],
        "levelData": [{"stars": 3, "id": "0_0", "unlocked": 1}, {"stars": 2, "id": "1_0", "unlocked": 1}]})";

class StartupTest : public ProgressTest {
 protected:

  // The target is set before the loading scene is loaded, so it is already there when that scene
  // starts. Three seconds of game time then carry the run through the loading bar and into the
  // target.
  void Boot(int target) {
    LoadingScene::SetTargetScene(engine, target);
    engine.scenes().LoadBuildList("build.json");
    engine.scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
    RunFor(3.0);
  }
};

TEST_F(StartupTest, TheBootLoadsTheStoredRecordThenAddsTheMissingEntries) {
  for (int target : {GameConstants::MAIN_MENU_SCENE, GameConstants::GAME_PLAY_SCENE}) {
    SCOPED_TRACE(target);
    // The previous pass saved a completed record, so the store is emptied to make both targets
    // start from the same two levels.
    PrefStore::Of(engine).DeleteAll();
    Prefs::SetGameData(kProgress);  // the first-run flag is still set: a run went straight to a level
    Boot(target);
    ASSERT_EQ(engine.scenes().GetActiveScene()->buildIndex, target);
    GameData* data = GameData::Ins();
    EXPECT_TRUE(data->isDataReady);
    EXPECT_TRUE(data->isLoadingSceneDone);
    EXPECT_EQ(data->prefData.token, 640);
    EXPECT_EQ(data->prefData.musicVol, 0.5f);
    EXPECT_EQ(data->GetLevelPref("0_0")->stars, 3);
    // Every theme of the shipped catalogue has ten levels, so 30 entries mean three themes, two of
    // them with a level already in the record.
    EXPECT_EQ(data->prefData.levelData.size(), 30u);
    // Comparing the stored text with the record in memory shows that the added entries were saved
    // too, not only held in memory.
    EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
    EXPECT_EQ(log.Count("not been loaded"), 0);
    // Every service goes, the account's too: the next boot is a new run that signs in again.
    GameContext::Of(engine).DestroyAll();
  }
}

TEST_F(StartupTest, AFirstRunBootsIntoDefaults) {
  Boot(GameConstants::MAIN_MENU_SCENE);
  GameData* data = GameData::Ins();
  EXPECT_EQ(data->prefData.musicVol, 0.8f);
  EXPECT_EQ(data->prefData.levelData.size(), 30u);
  // Level 0 of theme 2: the first level of a theme starts open even while the theme itself is
  // still locked.
  EXPECT_EQ(data->GetLevelPref("0_2")->unlocked, 1);
  EXPECT_EQ(Prefs::gameData(), WriteSaveText(data->prefData));
}

TEST_F(StartupTest, TheLoadingSceneWaitsForTheData) {
  // A data-transfer scene whose start-up never reports: the boot must hold at the full bar.
  std::string loading = WriteTemp("loading.json", R"({"objects": [
      {"name": "GameData", "components": [{"type": "GameData"}]},
      {"name": "ConfigController", "components": [{"type": "ConfigController"}]},
      {"name": "AudioController", "components": [{"type": "AudioController"}]},
      {"id": "label", "name": "Label", "components": [{"type": "Text"}]},
      {"name": "Loading", "components": [{"type": "LoadingScene", "loadingTime": 1.5,
                                          "loadingCountingText": "label"}]}]})");
  std::string silent = WriteTemp("silent.json", R"({"objects": [{"name": "Nothing"}]})");
  std::string menu = std::string(VELLABY_SOURCE_CONTENT) + "/scenes/main_menu.json";
  // The position in this list is the build index, so the order must match the constants: loading,
  // then data transfer, then main menu.
  std::string list = WriteTemp("build.json", Json{{"scenes", {loading, silent, menu}}}.dump());
  engine.scenes().LoadBuildList(list);
  engine.scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
  Text* label = engine.world().Find("Label")->GetComponent<Text>();
  EXPECT_EQ(label->text(), "0% LOADING...");
  Frames(33);  // 0.55 of 1.5 seconds
  // 0.55 / 1.5 is 36.67 percent, so the label rounds the value up to 37 instead of cutting it to
  // 36.
  EXPECT_EQ(label->text(), "37% LOADING...");
  RunFor(3.0);
  EXPECT_EQ(label->text(), "100% LOADING...");
  // The data-transfer scene is loaded beside the loading scene, which stays the active one until
  // the data is ready.
  EXPECT_TRUE(engine.scenes().IsLoaded(GameConstants::DATA_TRANSFER_SCENE));
  EXPECT_EQ(engine.scenes().GetActiveScene()->buildIndex, GameConstants::LOADING_SCENE);
  EXPECT_FALSE(GameData::Ins()->isLoadingSceneDone);

  // Stands in for the report that the silent scene never makes. No target was set in this test, so
  // the main menu is where the loading scene goes by default.
  GameData::Ins()->isDataReady = true;
  Frames(2);
  EXPECT_EQ(engine.scenes().GetActiveScene()->buildIndex, GameConstants::MAIN_MENU_SCENE);
  EXPECT_TRUE(GameData::Ins()->isLoadingSceneDone);
}

// --- the app and the prefs tool, as a player or support would run them ---

struct Result {
  int code;
  std::string out;
};

// Runs a command line through the shell and returns its exit code with its output. Stderr is
// merged in because the error messages are checked as well. The code is -1 when the command was
// ended by a signal or popen failed: a status of -1 does not count as a normal exit.
Result Shell(const std::string& command) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = p ? pclose(p) : -1;
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

// The tool is looked for beside the app, so both have to be built into the same directory.
std::string Tool() {
  return (std::filesystem::path(VELLABY_APP_BINARY).parent_path() / "vellaby-prefs").string();
}

class AppStartupTest : public ProgressTest {
 protected:
  // The tool and the app are both pointed at this directory, so each reads what the other stored.
  std::string dir = TempDir();
  // Only the directory is quoted here. The arguments go to the shell as they are, so a caller
  // quotes its own paths and JSON.
  std::string PrefsTool(const std::string& args) { return Tool() + " --data-dir '" + dir + "' " + args; }
};

TEST_F(AppStartupTest, AStartAtALevelKeepsTheProgressAndDumpsTheRecord) {
  ASSERT_TRUE(std::filesystem::exists(Tool())) << Tool() << " is not built";
  std::string file = WriteTemp("progress.json", kProgress);
  ASSERT_EQ(Shell(PrefsTool("set game_data --file '" + file + "'")).code, 0);

  // The app runs as a process of its own, so its state can be seen only through the dump it writes
  // and through the store it leaves behind.
  const HeadlessRun run = RunHeadless("--data-dir '" + dir + "' --scene 3 --frames 240", dir + "/dump.json");
  ASSERT_TRUE(run.Succeeded() && run.dumped) << run.Describe();
  const Json& state = run.state;
  EXPECT_EQ(state["scene"]["buildIndex"], 3);
  EXPECT_EQ(state["save"]["token"], 640);
  EXPECT_EQ(state["save"]["levelData"].size(), 30u);

  Result stored = Shell(PrefsTool("get game_data"));
  ASSERT_EQ(stored.code, 0) << stored.out;
  // Drops the newline that the tool prints after the value, leaving the record text alone.
  auto record = ReadSaveText(stored.out.substr(0, stored.out.size() - 1));
  ASSERT_TRUE(record) << stored.out;
  EXPECT_EQ(record->token, 640);
  EXPECT_EQ(record->levelData.size(), 30u);
  // Both sides are compared as parsed JSON, so differences in spacing or key order don't count.
  EXPECT_EQ(Json::parse(WriteSaveText(*record)), state["save"]);
}

TEST_F(AppStartupTest, ThePrefsToolReadsAndWritesAsTheGameDoes) {
  ASSERT_TRUE(std::filesystem::exists(Tool())) << Tool() << " is not built";
  // Has to run before the first "set", which creates the store; until then even "list" exits with
  // 1.
  Result missing = Shell(PrefsTool("list"));
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("no preference store"), std::string::npos) << missing.out;

  EXPECT_EQ(Shell(PrefsTool("set sprite_order -5")).code, 0);
  EXPECT_EQ(Shell(PrefsTool("set game_config '{\"adsPerWin\": 4}'")).code, 0);
  EXPECT_EQ(Shell(PrefsTool("set locale 14")).code, 0);
  EXPECT_EQ(Shell(PrefsTool("get sprite_order")).out, "-5\n");
  // "raw" prints the text as it lies in the store and "get" prints the value. They differ for
  // sprite_order, which is stored sealed, and agree for game_config, which is stored as plain
  // text. The literal also requires that the same value is sealed to the same text on each run.
  EXPECT_EQ(Shell(PrefsTool("raw sprite_order")).out, "/7cs9e4fB3Os75WpgWAIbg==\n");
  EXPECT_EQ(Shell(PrefsTool("raw game_config")).out, "{\"adsPerWin\": 4}\n");
  EXPECT_EQ(Shell(PrefsTool("get game_config")).out, "{\"adsPerWin\": 4}\n");
  EXPECT_EQ(Shell(PrefsTool("get locale")).out, "14\n");
  // The list is sorted by name; the keys were set in the order sprite_order, game_config, locale.
  EXPECT_EQ(Shell(PrefsTool("list")).out, "game_config\nlocale\nsprite_order\n");

  // What the tool stored, the game reads.
  {
    auto store = PrefStore::Open(dir + "/prefs.db");
    engine.SetPrefs(store.get());
    EXPECT_EQ(Prefs::spriteOrder(), -5);
    // The engine holds only a raw pointer to the store, so it is taken away before the scope ends
    // and the owner closes the file.
    engine.SetPrefs(nullptr);
  }

  // The exit codes fall into two groups: 1 when the key or the store doesn't exist, 2 when the
  // command or the value given to it can't be used.
  struct Bad {
    std::string args, says;
    int code;
  } bad[] = {{"get nothing", "nothing: no such key", 1},
             {"delete nothing", "nothing: no such key", 1},
             {"set k --file /no/such/file", "cannot read /no/such/file", 2},
             {"set game_data '{\"token\": \"x\"}'", "not a save record", 2},
             {"set locale many", "not a whole number", 2},
             {"frobnicate", "subcommand", 2}};
  for (const auto& b : bad) {
    Result r = Shell(PrefsTool(b.args));
    EXPECT_EQ(r.code, b.code) << b.args << ": " << r.out;
    EXPECT_NE(r.out.find(b.says), std::string::npos) << b.args << ": " << r.out;
  }
  EXPECT_EQ(Shell(PrefsTool("delete sprite_order")).code, 0);
  EXPECT_EQ(Shell(PrefsTool("get sprite_order")).code, 1);
}

}  // namespace
}  // namespace vellaby::test
