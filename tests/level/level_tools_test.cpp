// The level tools: the compiler refuses what it cannot place, the checker passes every shipped
// level and names the right file and object on broken ones, and the solver wins small levels
// with scripts the game itself agrees with.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "sim/components.h"
#include "level/level_check.h"
#include "level/level_description.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "support/headless_run.h"
#include "platform/core/log.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

const std::string kContent = VELLABY_SOURCE_CONTENT;
const std::string kFixtures = std::string(VELLABY_TEST_DATA) + "/levels";
// The command line tools are looked for in the folder of the game's own binary.
fs::path Tool(const char* name) { return fs::path(VELLABY_APP_BINARY).parent_path() / name; }

// A code of -1 means that the command could not be started or did not exit by itself, for example
// because a signal ended it; it matches neither the 0 nor the 1 the tests expect.
struct RunResult {
  int code = -1;
  std::string out;
};
// Runs a shell command to its end and returns its exit code with all it printed. Errors are folded
// into the same text, so a test that expects no output also rules out messages on the error
// stream.
RunResult RunTool(const std::string& cmd) {
  RunResult r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // Called only after the output was read to its end, so the child cannot hang on a full pipe. The
  // status is packed, and the exit code is valid only if WIFEXITED says the process exited
  // normally.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

/// A content folder that is the shipped one but for some files of config/.
class PatchedContent {
 public:
  // Links every folder of the shipped content but config/, whose files are copied. Only the copies
  // may be changed: a write through one of the links would land in the shipped content.
  PatchedContent() {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("vellaby-levels-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
    for (const auto& e : fs::directory_iterator(kContent))
      if (e.path().filename() != "config") fs::create_directory_symlink(e.path(), dir / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(kContent) / "config"))
      fs::copy_file(e.path(), dir / "config" / e.path().filename());
  }
  // Removing the tree deletes the links themselves and does not follow them, so the shipped
  // folders stay.
  ~PatchedContent() { fs::remove_all(dir); }
  // Replaces or adds one file, its path given relative to the content folder. Use it for paths
  // under config/ only, since the other folders are links.
  void Put(const std::string& rel, const Json& doc) const {
    std::ofstream(dir / rel) << doc.dump(1);
  }
  fs::path dir;
};

/// An engine whose registry holds the game's components: the checker builds each level's scene
/// in it with the game's own loader.
struct LoaderEngine {
  static EngineOptions Options() {
    EngineOptions eo;
    eo.contentDir = kContent;
    return eo;
  }
  LoaderEngine() : engine(Options()) { RegisterComponents(engine.registry()); }
  Engine engine;
};

Json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in);
}

TEST(LevelCheckTest, EveryShippedLevelPasses) {
  const std::vector<std::string> files = FindLevelFiles(kContent);
  ASSERT_GE(files.size(), 3u);
  LoaderEngine loader;
  for (const std::string& f : files)
    for (const LevelProblem& p : CheckLevelFile(f, kContent, {}, &loader.engine)) ADD_FAILURE() << p.Line();
  // The tool plays the committed win scripts as well.
  RunResult r = RunTool(Tool("vellaby-check-level").string() + " --content " + kContent);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

TEST(LevelCheckTest, EachBrokenFixtureGetsItsLine) {
  struct Case {
    const char* file;
    const char* line;  // the start of the line that must be among the problems
  };
  const Case cases[] = {
      {"check/rope_out_of_reach.json", "ropes[0] (girl): no shot the bow can make reaches its rope"},
      // The shed of the two levels below without their portal or helper.
      {"check/rope_in_shed.json",
       "ropes[0] (girl): no shot the bow can make reaches its rope, directly or through a teleport or a helper"},
      {"check/character_in_wall.json", "ropes[0] (farmer): its character overlaps the wall Tower"},
      {"check/rope_without_character.json", "ropes[0] (empty): has no character hanging from it"},
      {"check/missing_template.json",
       "props[0] (ghost): template \"prefabs/level/no_such_prop.json\" is missing"},
      {"check/unknown_key.json", "ropes[0] (girl) has no \"length\""},
      {"theme_3/level_5.json", "theme, level: say 0, 1 but the file is level 5 of theme 3"},
      // What the player cannot see: under the HUD (or just beside a widget), or off the screen.
      {"check/anchor_under_time_bar.json", "ropes[0] (girl): its anchor is under the HUD's TimeBar"},
      {"check/anchor_by_pause_button.json", "ropes[0] (girl): its anchor is under the HUD's PauseButton"},
      {"check/character_off_screen.json", "ropes[0] (farmer): its character is outside the camera's view"},
      {"check/character_off_top.json", "ropes[0] (girl): its anchor is outside the camera's view"},
      // What the game's loader refuses, found by building the scene with it.
      {"check/prop_not_a_prefab.json", "props[0] (odd): config/game_setting_0.json: object 'GameObject': unknown member \"timeLimit\""},
      {"check/prop_unknown_override.json", "object 'TNT': override \"Bomm\": the prefab has no child 'Bomm'"},
      {"check/prop_ids_twice.json", "object 'TNT': the id \"bomb\" is used twice"},
      {"check/prop_position_text.json", "props[0] (bomb) \"position\" is not a point [x, y] or [x, y, z]"},
      // Numbers no level could hold are refused as the file is read, before anything is built.
      {"check/anchor_at_1e20.json", "ropes[0] (girl) \"anchor\" x 1e+20 is outside -50 to 50"},
      {"check/anchor_at_1e30.json", "ropes[0] (girl) \"anchor\" x 1e+30 is outside -50 to 50"},
      {"check/anchor_nan.json", "not valid JSON"},
      {"check/wall_too_high.json", "walls[0] (Tower) \"height\" 20000000 is not 1 to 60 bricks"},
      {"check/prop_scale_huge.json", "props[0] (crate) \"scale\" 2e+06 is outside -10 to 10"},
  };
  LoaderEngine loader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = kFixtures + "/" + c.file;
    std::vector<std::string> lines;
    for (const LevelProblem& p : CheckLevelFile(path, kContent, {}, &loader.engine)) lines.push_back(p.Line());
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    RunResult r = RunTool(Tool("vellaby-check-level").string() + " --no-play " + path);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
  }
}

TEST(LevelCheckTest, TheViewIsTheCamerasAndTheHudsWidgetsFromTheThemesPrefab) {
  const LevelView view = ViewOf(ReadThemeDesc(kContent + "/levels/theme_0/theme.json"), kContent);
  EXPECT_NEAR(view.camera.centre.x, 0, 1e-4);
  EXPECT_NEAR(view.camera.half.x, 9.6, 1e-4);
  EXPECT_NEAR(view.camera.half.y, 5.4, 1e-4);
  struct Want {
    const char* name;
    float x, y, halfX, halfY;  // the widget's rectangle, before the clearance
  } wants[] = {{"Coins", -7.9f, 4.8f, 1.2f, 0.38f},
               {"TimeBar", 0, 4.8f, 2.8f, 0.32f},
               {"PauseButton", 8.8f, 4.7f, 0.52f, 0.54f}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    auto it = std::find_if(view.widgets.begin(), view.widgets.end(),
                           [&](const LevelView::Widget& x) { return x.name == w.name; });
    ASSERT_NE(it, view.widgets.end());
    EXPECT_NEAR(it->box.centre.x, w.x, 1e-4);
    EXPECT_NEAR(it->box.centre.y, w.y, 1e-4);
    EXPECT_NEAR(it->box.half.x, w.halfX + LevelView::kHudClearance, 1e-4);
    EXPECT_NEAR(it->box.half.y, w.halfY + LevelView::kHudClearance, 1e-4);
  }
}

TEST(LevelCheckTest, ARopeTheBowReachesOnlyThroughATeleportOrAHelperPasses) {
  // A girl in a shed open only on the far side: no shot of the bow goes in, but a lob reaches
  // the portal (or the helper) beyond the shed, and from there a shot faces back in.
  for (const char* file : {"check/rope_through_portal.json", "check/rope_through_helper.json"}) {
    SCOPED_TRACE(file);
    const std::string path = kFixtures + "/" + file;
    for (const LevelProblem& p : CheckLevelFile(path, kContent)) ADD_FAILURE() << p.Line();
    const LevelDesc level = ReadLevelDesc(path);
    const std::vector<ReachProp> props = ReachPropsOf(level, kContent);
    // With a single prop, index 0 of reach.props below can only be the portal or the helper.
    ASSERT_EQ(props.size(), 1u);
    const Reach reach = ReachOf(ShotModel{}, level, props);
    // If the bow reached the rope directly, the rope would count as reached whatever the prop did,
    // and the test would prove nothing about the way through it.
    EXPECT_FALSE(reach.direct[0]) << "the shed must keep the bow out";
    EXPECT_TRUE(reach.props[0]);
    EXPECT_TRUE(reach.ropes[0]);
    // --reach makes the tool tell how a rope is reached even though the level passes, so there is
    // output together with exit code 0.
    RunResult r = RunTool(Tool("vellaby-check-level").string() + " --no-play --reach " + path);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("ropes[0] (girl): reached only through a teleport or a helper"), std::string::npos)
        << r.out;
  }
}

TEST(LevelCheckTest, ASettingsAssetWithoutTheLevelsArrowsOrWithGoalsOutOfOrderIsNamed) {
  PatchedContent content;
  content.Put("config/fixture_bad_setting.json", ReadJson(kFixtures + "/check_setting/fixture_bad_setting.json"));
  std::vector<std::string> lines;
  // The level comes from the fixtures but its settings from the patched folder, which is why the
  // expected lines name a path under config/ and not the level file.
  for (const LevelProblem& p : CheckLevelFile(kFixtures + "/check_setting/level_9.json", content.dir.string()))
    lines.push_back(p.Line());
  const std::vector<std::string> want = {
      "config/fixture_bad_setting.json: arrowLimits: has no arrow limit for level 9",
      "config/fixture_bad_setting.json: goals[2]: is out of order"};
  ASSERT_EQ(lines.size(), want.size()) << ::testing::PrintToString(lines);
  // rfind with position 0 finds the text only at the very start, so this tests a prefix and leaves
  // the rest of the line open.
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i].rfind(want[i], 0), 0u) << lines[i];
}

TEST(LevelCheckTest, ATimeLimitTheWinScriptCannotMakeIsReported) {
  PatchedContent content;
  Json setting = ReadJson(fs::path(kContent) / "config/game_setting_0.json");
  // One second is too short for the committed win script, while the level itself stays as shipped.
  // The tool must play the script to notice, so --no-play is not passed here.
  setting["timeLimit"] = 1;
  content.Put("config/game_setting_0.json", setting);
  const std::string level = kContent + "/levels/theme_0/level_0.json";
  RunResult r = RunTool(Tool("vellaby-check-level").string() + " --content " + content.dir.string() + " " + level);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("config/game_setting_0.json: timeLimit: is too short for replays/level_0_0_win.json, "
                       "the committed win script of " + level),
            std::string::npos)
      << r.out;
}

TEST(LevelCheckTest, ASettingNumberOutOfItsRangeIsNamedByItsOwnField) {
  PatchedContent content;
  Json setting = ReadJson(fs::path(kContent) / "config/game_setting_0.json");
  setting["arrowLimits"][0] = -2;
  setting["victimLife"] = 0;
  setting["goals"][0]["lifeRate"] = 1.5;
  setting["goals"][0]["stars"] = 4;
  content.Put("config/game_setting_0.json", setting);
  const std::string level = kContent + "/levels/theme_0/level_0.json";
  // Played, the script loses for want of arrows; that is not the time limit's fault.
  RunResult r = RunTool(Tool("vellaby-check-level").string() + " --content " + content.dir.string() + " " + level);
  EXPECT_EQ(r.code, 1) << r.out;
  for (const char* line : {"config/game_setting_0.json: arrowLimits[0]: gives level 0 no arrows (-2)",
                           "config/game_setting_0.json: victimLife: is not at least 1",
                           "config/game_setting_0.json: goals[0].lifeRate: is not 0 to 1",
                           "config/game_setting_0.json: goals[0].stars: is not 1 to 3"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("timeLimit"), std::string::npos) << r.out;
}

TEST(LevelCheckTest, ALevelFromOutsideTheShippedBuildListIsCheckedAsItStarts) {
  // Level 0-1's scene played from a file of its own; its setting gives it no arrows.
  PatchedContent content;
  Json setting = ReadJson(fs::path(kContent) / "config/game_setting_0.json");
  setting["arrowLimits"] = Json::array({3});
  content.Put("config/game_setting_0.json", setting);
  const fs::path copy = content.dir / "config/level_copy.json";
  fs::copy_file(fs::path(kContent) / "scenes/levels/level_0_1.json", copy);
  const std::string args = "--content '" + content.dir.string() + "' --data-dir '" +
                           (content.dir / "data").string() + "' --scene-file '" + copy.string() + "' --frames 30";
  const HeadlessRun run = RunHeadless(args, content.dir / "state.json");
  EXPECT_TRUE(run.Succeeded()) << run.Describe();
  EXPECT_NE(run.stderrText.find("level check: config/game_setting_0.json: arrowLimits: has no arrow limit for level 1"),
            std::string::npos)
      << run.Describe();
  // The shipped list's own scene is the shipped level: a release build leaves it to the tools.
  EXPECT_FALSE(OutsideShippedBuild(4, "scenes/levels/level_0_1.json", kContent));
  EXPECT_TRUE(OutsideShippedBuild(4, "/tmp/vellaby-solve-1-0/scene.json", kContent));
  EXPECT_TRUE(OutsideShippedBuild(-1, copy.string(), kContent));
}

TEST(LevelCheckTest, TheLoadTimeCheckLogsALinePerProblemOfThatLevelOnly) {
  PatchedContent content;
  Json setting = ReadJson(fs::path(kContent) / "config/game_setting_0.json");
  // A single limit serves level 0 and leaves level 1 without one, although both levels use this
  // settings file.
  setting["arrowLimits"] = Json::array({3});
  content.Put("config/game_setting_0.json", setting);
  LogCapture log;
  // The argument is a scene index: 3 is level 0, 4 is level 1, and 2 is the menu, which counts as
  // having no problems. The return value is the number of problems logged.
  EXPECT_EQ(LogLevelProblems(3, content.dir.string()), 0) << "level 0 still has its arrows";
  EXPECT_EQ(LogLevelProblems(4, content.dir.string()), 1);
  EXPECT_TRUE(log.Contains("level check: config/game_setting_0.json: arrowLimits: has no arrow limit for level 1"));
  EXPECT_EQ(LogLevelProblems(2, content.dir.string()), 0) << "the menu has no description";
}

/// Moves every object of `j` placed at `from` (the first two numbers of its position) to `x`.
int MovePlaced(Json& j, Vec2 from, double x) {
  int moved = 0;
  if (j.is_object() && j.contains("position") && j["position"].is_array() && j["position"].size() >= 2 &&
      j["position"][0].is_number() && std::fabs(j["position"][0].get<double>() - from.x) < 1e-4 &&
      std::fabs(j["position"][1].get<double>() - from.y) < 1e-4) {
    j["position"][0] = x;
    ++moved;
  }
  if (j.is_structured())
    for (Json& each : j) moved += MovePlaced(each, from, x);
  return moved;
}

TEST(LevelDescriptionTest, ARingFarOffTheWorldNeitherCrashesNorHangsTheGame) {
  // A scene compiled before the bounds (or written by hand) still plays: the physics rebuilds the
  // fixtures of a body at a pose past float range once, not round and round.
  const std::string path = kFixtures + "/check/missing_template.json";
  LevelDesc d = ReadLevelDesc(path);
  d.props.clear();
  const ThemeDesc t = ReadThemeDesc(ThemeFileFor(path));
  const fs::path dir = fs::temp_directory_path() / ("vellaby-far-ring-" + std::to_string(getpid()));
  for (double x : {1e20, 1e30}) {
    SCOPED_TRACE(x);
    Json scene = CompileLevel(d, t, kContent);
    ASSERT_GE(MovePlaced(scene, d.ropes[0].anchor, x), 1);
    fs::create_directories(dir);
    std::ofstream(dir / "scene.json") << scene.dump(1);
    const HeadlessRun run = RunHeadless("--content '" + kContent + "' --data-dir '" + (dir / "data").string() +
                                            "' --scene-file '" + (dir / "scene.json").string() + "' --frames 120",
                                        dir / "state.json");
    EXPECT_TRUE(run.Succeeded()) << run.Describe();
    EXPECT_TRUE(run.dumped) << run.Describe();
  }
  fs::remove_all(dir);
}

TEST(LevelDescriptionTest, AnUnknownTemplateNamesTheLevelFileAndTheEntry) {
  const std::string path = kFixtures + "/check/missing_template.json";
  LevelDesc d = ReadLevelDesc(path);
  ThemeDesc t = ReadThemeDesc(ThemeFileFor(path));
  try {
    // The missing template is the one thing wrong with this description, so once it is replaced
    // below the same d and t compile.
    CompileLevel(d, t, kContent);
    FAIL() << "compiled with a missing template";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": props[0] (ghost) names the template "
                                           "\"prefabs/level/no_such_prop.json\", which is not in the content folder");
  }
  // A template that is there is placed as a prefab with its overrides, untouched.
  d.props[0].templatePath = "prefabs/level/hit_burst.json";
  d.props[0].overrides = Json{{"AutoDestroy", {{"delay", 2}}}};
  const Json scene = CompileLevel(d, t, kContent);
  bool placed = false;
  for (const Json& o : scene["objects"])
    if (o.value("id", "") == "ghost") {
      placed = true;
      EXPECT_EQ(o["prefab"], "prefabs/level/hit_burst.json");
      EXPECT_EQ(o["overrides"]["AutoDestroy"]["delay"], 2);
    }
  // Without this flag the loop would pass just as well if the compiler dropped the prop
  // altogether.
  EXPECT_TRUE(placed);
}

TEST(LevelDescriptionTest, ACompanionPerchesOnEachArcherAndNeedsTheThemesBird) {
  const std::string path = kFixtures + "/check/missing_template.json";
  LevelDesc d = ReadLevelDesc(path);
  ThemeDesc t = ReadThemeDesc(ThemeFileFor(path));
  d.props[0].templatePath = "prefabs/level/crate.json";
  d.props[0].name = "Crate 0";
  d.companion = true;
  EXPECT_THROW(CompileLevel(d, t, kContent), ContentError) << "the fixture theme has no companion bird";
  t.doc["companion"] = {{"prefab", "prefabs/level/no_such_bird.json"}, {"position", {-0.06, 1.56}}};
  EXPECT_THROW(CompileLevel(d, t, kContent), ContentError) << "a companion that is not in the content folder";
  t.doc["companion"] = {{"prefab", "prefabs/level/chac_bird.json"}, {"position", {-0.06, 1.56}}};
  const Json scene = CompileLevel(d, t, kContent);
  int archers = 0;
  for (const Json& o : scene["objects"]) {
    const std::string id = o.value("id", "");
    if (id == "ghost") {
      EXPECT_EQ(o["name"], "Crate 0");
    }
    if (id.rfind("archer", 0) != 0) continue;
    const std::string skin = id.substr(6);
    ++archers;
    ASSERT_EQ(o["children"].size(), 1u) << id;
    EXPECT_EQ(o["children"][0]["id"], "chac" + skin);
    EXPECT_EQ(o["children"][0]["overrides"]["CompanionBird"]["chac"], id) << "each bird follows its own archer";
  }
  EXPECT_EQ(archers, 2);
  // Without the field a level's archers carry nothing, and the prop keeps its prefab's name.
  d.companion = false;
  d.props[0].name.clear();
  const Json plain = CompileLevel(d, t, kContent);
  for (const Json& o : plain["objects"]) {
    EXPECT_FALSE(o.contains("children") && o.value("id", "").rfind("archer", 0) == 0);
    if (o.value("id", "") == "ghost") {
      EXPECT_FALSE(o.contains("name"));
    }
  }
}

/// A level file written under the temporary folder, in a theme folder beside the meadow's theme.
std::string WriteLevel(const std::string& name, const std::string& text) {
  const fs::path dir = fs::temp_directory_path() / ("vellaby-level-bounds-" + std::to_string(getpid())) / "theme_0";
  fs::create_directories(dir);
  fs::copy_file(fs::path(kContent) / "levels/theme_0/theme.json", dir / "theme.json",
                fs::copy_options::overwrite_existing);
  std::ofstream(dir / name) << text;
  return (dir / name).string();
}

TEST(LevelDescriptionTest, EveryCountSizeAndPositionHasABoundTheErrorNames) {
  const std::string rope = R"({"id": "a", "character": "girl", "anchor": [3, 4], "length": 6})";
  auto ropes = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += (i ? ", " : "") + std::string(R"({"id": "r)") + std::to_string(i) + R"(", "character": "girl", "anchor": [3, 4], "length": 6})";
    return s;
  };
  auto props = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::string(R"({"template": "prefabs/level/crate.json"})");
    return s;
  };
  struct Case {
    std::string text;  // the members besides "level" (and "ropes" where a case leaves them out)
    std::string error;
  };
  const Case cases[] = {
      {R"("theme": 2147483647, "ropes": [)" + rope + "]", R"(the level "theme" 2147483647 is not 0 to 99 (a theme number))"},
      {R"("theme": -1, "ropes": [)" + rope + "]", R"(the level "theme" -1 is not 0 to 99)"},
      {R"("theme": 1e12, "ropes": [)" + rope + "]", R"(the level "theme": number)"},
      {R"("theme": 0, "ropes": [])", "the level has no ropes"},
      {R"("theme": 0, "ropes": [)" + ropes(17) + "]", R"(the level "ropes" has 17 entries; a level holds at most 16)"},
      {R"("theme": 0, "archer": [1e39, 0], "ropes": [)" + rope + "]", R"(the level "archer": the number 1e+39 is too large)"},
      {R"("theme": 0, "archer": [-60, 0], "ropes": [)" + rope + "]", R"(the level "archer" x -60 is outside -50 to 50)"},
      {R"("theme": 0, "ropes": [{"id": "a", "character": "girl", "anchor": [3, 51], "length": 6}])",
       R"(ropes[0] (a) "anchor" y 51 is outside -50 to 50)"},
      {R"("theme": 0, "ropes": [{"id": "a", "character": "girl", "anchor": [3, 4], "length": 41}])",
       R"(ropes[0] (a) "length" 41 is not 1 to 40 rope pieces)"},
      {R"("theme": 0, "ropes": [{"id": "a", "character": "../girl", "anchor": [3, 4], "length": 4}])",
       R"(ropes[0] (a) character "../girl" is not a sprite set name)"},
      {R"("theme": 0, "ropes": [)" + rope + R"(], "props": [{"template": "prefabs/level/crate.json", "name": ")" +
           std::string(201, 'x') + R"("}])",
       R"(props[0] "name" is longer than 200 characters)"},
      {R"("theme": 0, "ropes": [)" + rope + R"(], "walls": [{"x": 0, "bottom": -4, "height": 61}])",
       R"(walls[0] (Wall) "height" 61 is not 1 to 60 bricks)"},
      {R"("theme": 0, "ropes": [)" + rope + R"(], "walls": [{"name": 5, "x": 0, "bottom": -4, "height": 1}])",
       R"(walls[0] "name" is not a text)"},
      {R"("theme": 0, "ropes": [)" + rope + R"(], "walls": [{"x": 1e999, "bottom": -4, "height": 1}])",
       "1:118: the number 1e999 is too large"},
      {R"("theme": 0, "ropes": [)" + rope + R"(], "platforms": [{"position": [0, 0], "tiles": 31}])",
       R"(platforms[0] (Platform) "tiles" 31 is not 1 to 30 planks)"},
      {R"("theme": 0, "ropes": [)" + rope + R"(], "props": [)" + props(65) + "]",
       R"(the level "props" has 65 entries; a level holds at most 64)"},
      {R"("theme": 0, "ropes": [)" + rope + R"(], "props": [{"template": "prefabs/level/crate.json", "id": "c", "position": [0, 80]}])",
       R"(props[0] (c) "position" y 80 is outside -50 to 50)"},
      {R"("theme": 0, "ropes": [)" + rope + R"(], "props": [{"template": "prefabs/level/crate.json", "scale": ["big"]}])",
       R"(props[0] "scale" is not a point [x, y] or [x, y, z])"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteLevel("level_0.json", R"({"level": 0, )" + c.text + "}");
    SCOPED_TRACE(c.error);
    try {
      ReadLevelDesc(path);
      ADD_FAILURE() << "read";
    } catch (const ContentError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(path, 0), 0u) << what;
      EXPECT_NE(what.find(c.error), std::string::npos) << what;
    }
  }
  // The checker reads leniently so that it can name a level without ropes or characters as one of
  // its problems; the compiler refuses them at once.
  const std::string empty = WriteLevel("level_1.json", R"({"theme": 0, "level": 1, "ropes": []})");
  EXPECT_NO_THROW(ReadLevelDesc(empty, false));
}

TEST(LevelDescriptionTest, TheToolsRefuseALevelPastTheCatalogueOrACharacterWithoutSprites) {
  PatchedContent content;
  // Scenes go to a folder of the test's own, should the compiler write one.
  fs::remove(content.dir / "scenes");
  fs::create_directories(content.dir / "scenes/levels");
  const std::string rope = R"({"id": "a", "character": "girl", "anchor": [3.6, 4.3], "length": 8})";
  struct Case {
    std::string level;
    std::string error;
  };
  const Case cases[] = {
      {R"({"theme": 2147483647, "level": 0, "ropes": [)" + rope + "]}",
       R"(the level "theme" 2147483647 is not 0 to 99 (a theme number))"},
      {R"({"theme": 7, "level": 0, "ropes": [)" + rope + "]}",
       R"(the level "theme" 7 is not in the theme catalogue (config/themes.json holds themes 0 to 2))"},
      {R"({"theme": 0, "level": 0, "ropes": [{"id": "a", "character": "ghost", "anchor": [3.6, 4.3], "length": 8}]})",
       R"(ropes[0] (a) names the character "ghost", which the theme has no sprites for)"},
      {R"({"theme": 0, "level": 0, "archer": [1e39, 0], "ropes": [)" + rope + "]}",
       R"(the level "archer": the number 1e+39 is too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string path = WriteLevel("level_0.json", c.level);
    RunResult made = RunTool(Tool("vellaby-level").string() + " --content " + content.dir.string() + " " + path);
    EXPECT_EQ(made.code, 1) << made.out;
    EXPECT_NE(made.out.find(path + ": " + c.error), std::string::npos) << made.out;
    EXPECT_TRUE(fs::is_empty(content.dir / "scenes/levels")) << "nothing is written";
    if (c.error.find("sprites") != std::string::npos) continue;  // the checker names that one its own way
    RunResult checked = RunTool(Tool("vellaby-check-level").string() + " --no-play --content " +
                                content.dir.string() + " " + path);
    EXPECT_EQ(checked.code, 1) << checked.out;
    EXPECT_NE(checked.out.find(path + ": " + c.error), std::string::npos) << checked.out;
  }
}

TEST(LevelSolveTest, WinsTheSmallFixtureLevels) {
  const fs::path out = fs::temp_directory_path() / ("vellaby-solve-test-" + std::to_string(getpid()) + ".json");
  for (const char* level : {"solve/one_rope.json", "solve/two_ropes_over_wall.json"}) {
    SCOPED_TRACE(level);
    RunResult r = RunTool(Tool("vellaby-solve").string() + " --budget 120 --progress 0 --out " + out.string() +
                      " " + kFixtures + "/" + level);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("star(s)"), std::string::npos) << r.out;
    // Ends the test here when the solver wrote nothing, before the file is read.
    ASSERT_TRUE(fs::exists(out));
    const Json script = ReadJson(out);
    EXPECT_GE(script["solver"]["stars"].get<int>(), 1);
    EXPECT_FALSE(script["events"].empty());
    // The two levels share one output path, so a script left over from the first would hide that
    // the second wrote none.
    fs::remove(out);
  }
}

TEST(LevelSolveTest, TheGameAgreesWithTheSolversWin) {
  // The solver plays each shot in a run of its own on a thread it shares with other runs; the
  // game plays the script alone in a process of its own. Both must end the same.
  const fs::path dir = fs::temp_directory_path() / ("vellaby-solve-agree-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  RunResult r = RunTool(Tool("vellaby-solve").string() + " --scene 4 --budget 80 --progress 0 --out " +
                    (dir / "win.json").string());
  ASSERT_EQ(r.code, 0) << r.out;
  const Json script = ReadJson(dir / "win.json");
  const HeadlessRun g = RunHeadless("--data-dir " + (dir / "data").string() + " --scene 4 --input " +
                                        (dir / "win.json").string() + " --until-outcome",
                                    dir / "state.json");
  ASSERT_TRUE(g.Succeeded() && g.dumped) << g.Describe();
  const Json& state = g.state;
  EXPECT_EQ(state["level"]["state"], "Success");
  EXPECT_EQ(state["level"]["stars"], script["solver"]["stars"]);
  fs::remove_all(dir);
}

TEST(LevelSolveTest, RunsSideBySideEndAsRunsAlone) {
  // The windows of a committed win are the same jobs whatever the number of workers: runs that
  // share the process and play at once must end exactly as runs played one after another.
  const std::string win = (fs::path(kContent) / "replays/level_0_1_win.json").string();
  auto windows = [&](int workers) {
    return RunTool(Tool("vellaby-solve").string() + " --scene 4 --workers " + std::to_string(workers) +
                   " --windows-of " + win);
  };
  const RunResult alone = windows(1), together = windows(8);
  ASSERT_EQ(alone.code, 0) << alone.out;
  ASSERT_EQ(together.code, 0) << together.out;
  EXPECT_NE(alone.out.find("narrowest window"), std::string::npos) << alone.out;
  EXPECT_EQ(together.out, alone.out);
}

TEST(LevelSolveTest, EveryWinScriptAimsWellInsideItsWindows) {
  // A player aims by hand: each shot of a committed win must still do its part turned 1.5° either
  // way at its own timing, 1° in the last three levels of a theme (the hard ones, where the
  // windows are meant to be narrow). Turns of 0.5° out to the margin are enough to tell, and keep
  // the check quick under the sanitizer.
  int scripts = 0;
  for (const std::string& file : FindLevelFiles(kContent)) {
    const LevelDesc d = ReadLevelDesc(file);
    const fs::path win = fs::path(kContent) / d.WinScriptPath();
    if (!fs::exists(win)) continue;
    SCOPED_TRACE(win.string());
    ++scripts;
    const std::string margin = d.level >= 7 ? "1" : "1.5";
    const RunResult r = RunTool(Tool("vellaby-solve").string() + " " + file + " --reach " + margin +
                                " --step 0.5 --min-margin " + margin + " --workers 5 --windows-of " + win.string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("from an edge"), std::string::npos) << r.out;
  }
  EXPECT_EQ(scripts, 30);
}

TEST(LevelSolveTest, MarginAndCentringSayWhatTheyFind) {
  // Level 0-1's win: a script with a shot turned 0.5° off its own window's edge is named;
  // centring it gives one whose aims are inside by a degree and which still wins.
  const fs::path dir = fs::temp_directory_path() / ("vellaby-solve-centre-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string solve = Tool("vellaby-solve").string() + " --scene 4 --workers 5 ";
  const std::string committed = (fs::path(kContent) / "replays/level_0_1_win.json").string();
  RunResult w = RunTool(solve + "--reach 8 --windows-of " + committed);
  ASSERT_EQ(w.code, 0) << w.out;
  // Shot 1's upper edge, from "(-b, +a)".
  const size_t at = w.out.find("shot 1:");
  ASSERT_NE(at, std::string::npos) << w.out;
  const size_t plus = w.out.find("+", w.out.find("(-", at));
  const float above = std::stof(w.out.substr(plus + 1));
  ASSERT_GE(above, 1.0f) << w.out;
  Json script = ReadJson(committed);
  // Turn the first shot's drag up by (above - 0.5)°: it is then half a degree from its edge.
  const float turn = (above - 0.5f) * 3.14159265f / 180;
  Json& events = script["events"];
  size_t down = 0;
  while (events[down].value("pointer", "") != "down" || events[down + 1].value("pointer", "") != "move") ++down;
  const float cx = events[down]["x"].get<float>(), cy = events[down]["y"].get<float>();
  for (size_t i = down + 1; events[i - 1].value("pointer", "") != "up"; ++i) {
    const float dx = events[i]["x"].get<float>() - cx, dy = events[i]["y"].get<float>() - cy;
    events[i]["x"] = cx + dx * std::cos(turn) - dy * std::sin(turn);
    events[i]["y"] = cy + dx * std::sin(turn) + dy * std::cos(turn);
  }
  std::ofstream(dir / "off.json") << script.dump(1);
  w = RunTool(solve + "--reach 1 --min-margin 1 --windows-of " + (dir / "off.json").string());
  EXPECT_EQ(w.code, 1) << w.out;
  EXPECT_NE(w.out.find("shot 1: aim"), std::string::npos) << w.out;
  EXPECT_NE(w.out.find("less than 1.00 degrees from an edge"), std::string::npos) << w.out;
  const RunResult c = RunTool(solve + "--centre --min-margin 1 --from " + (dir / "off.json").string() + " --out " +
                              (dir / "centred.json").string());
  EXPECT_EQ(c.code, 0) << c.out;
  ASSERT_TRUE(fs::exists(dir / "centred.json")) << c.out;
  EXPECT_EQ(ReadJson(dir / "centred.json")["solver"]["stars"], 3);
  w = RunTool(solve + "--reach 1 --min-margin 1 --windows-of " + (dir / "centred.json").string());
  EXPECT_EQ(w.code, 0) << w.out;
  fs::remove_all(dir);
}

TEST(LevelSolveTest, TheScriptIsTheSameWhateverTheWorkersAndItsNumbersAreShort) {
  const fs::path dir = fs::temp_directory_path() / ("vellaby-solve-workers-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string first;
  for (int workers : {1, 4, 5}) {
    SCOPED_TRACE(workers);
    const fs::path out = dir / ("win_" + std::to_string(workers) + ".json");
    const RunResult r = RunTool(Tool("vellaby-solve").string() + " --scene 4 --budget 80 --progress 0 --workers " +
                                std::to_string(workers) + " --out " + out.string());
    ASSERT_EQ(r.code, 0) << r.out;
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (first.empty()) first = text;
    EXPECT_EQ(text, first);
    // Every coordinate at the four places the replay reads, not a float's long tail.
    const Json script = Json::parse(text);
    for (const Json& e : script["events"])
      for (const char* c : {"x", "y"}) {
        const std::string v = e[c].dump();
        EXPECT_LE(v.size() - v.find('.'), 5u) << v;
      }
  }
  fs::remove_all(dir);
}

TEST(LevelSolveTest, AShotThatOnlyStartlesTheSheepIsKeptWhenItOpensTheRope) {
  // The sheep stands in the one window the girl is seen through: nothing cuts her rope until a
  // shot has startled the sheep out of it. That shot cuts nothing; the search must keep it, and
  // its window is the turns that still startle the sheep, not every turn that hurts no one.
  const fs::path dir = fs::temp_directory_path() / ("vellaby-solve-setup-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string level = kFixtures + "/solve/sheep_in_window.json";
  const std::string solve = Tool("vellaby-solve").string() + " --content " + kContent + " " + level;
  const RunResult r = RunTool(solve + " --progress 100000 --out " + (dir / "win.json").string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("shot 1 cuts nothing but opens a rope"), std::string::npos) << r.out;
  const Json script = ReadJson(dir / "win.json");
  EXPECT_EQ(script["solver"]["stars"], 3);
  EXPECT_GE(script["solver"]["shots"], 2);

  const RunResult w = RunTool(solve + " --reach 8 --windows-of " + (dir / "win.json").string());
  ASSERT_EQ(w.code, 0) << w.out;
  const size_t at = w.out.find("shot 1: aim");
  ASSERT_NE(at, std::string::npos) << w.out;
  const float width = std::stof(w.out.substr(w.out.find("window ", at) + 7));
  EXPECT_GT(width, 0.0f) << w.out;
  EXPECT_LT(width, 16.0f) << "a turn that misses the sheep does not do what the shot does\n" << w.out;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
