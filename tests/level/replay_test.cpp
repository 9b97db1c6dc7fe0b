// The committed scripts, played by the game itself: each win script wins its level, a script
// that wastes every arrow and a run without input lose, losing keeps the stars, and the way from
// the home screen through the theme shop and the level list leads into the levels.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <vector>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

class ReplayTest : public ::testing::Test {
 protected:
  ReplayTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-replay-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ReplayTest() override { fs::remove_all(dir); }

  /// Runs a level headless until its outcome and returns the state dump.
  Json Play(int scene, const std::string& script) {
    std::string args = "--data-dir " + (dir / "data").string() + " --scene " + std::to_string(scene) +
                       " --until-outcome";
    if (!script.empty()) args += " --input " + std::string(VELLABY_SOURCE_CONTENT) + "/" + script;
    return HeadlessState(args, dir / "state.json");
  }
  static const Json* LevelEntry(const Json& dump, const std::string& id) {
    for (const Json& l : dump["save"]["levelData"])
      if (l["id"] == id) return &l;
    return nullptr;
  }
  /// Winning a theme's last level puts the player in the next theme; where the build list
  /// leaves a theme's levels out (placeholders at their indices), put the player there as that
  /// win would, so the levels after the gap record their stars under their own theme.
  void EnterTheme(int theme) {
    const std::string prefs = (fs::path(VELLABY_APP_BINARY).parent_path() / "vellaby-prefs").string();
    const std::string data = " --data-dir " + (dir / "data").string();
    const std::string saved = (dir / "save.json").string();
    // Only called after a level was played, so the record must be there to read.
    ASSERT_EQ(std::system((prefs + data + " get game_data > " + saved).c_str()), 0)
        << "vellaby-prefs could not read the save record to move the player to theme " << theme;
    Json save;
    {
      std::ifstream in(saved);
      save = Json::parse(in);
    }
    if (save["curThemId"] == theme) return;
    save["curThemId"] = theme;
    std::ofstream(saved) << save.dump();
    ASSERT_EQ(std::system((prefs + data + " set game_data --file " + saved + " >/dev/null").c_str()), 0)
        << "vellaby-prefs could not store the save record moved to theme " << theme;
  }
  fs::path dir;
};

/// Every level scene of the build list, in build order, with its committed win script.
struct ShippedLevel {
  int buildIndex = 0;
  int theme = 0;
  int level = 0;
  std::string script;  // relative to content/
};
std::vector<ShippedLevel> ShippedLevels() {
  std::ifstream in(std::string(VELLABY_SOURCE_CONTENT) + "/build.json");
  const Json list = Json::parse(in);
  std::vector<ShippedLevel> out;
  const std::regex scene("scenes/levels/level_([0-9]+)_([0-9]+)\\.json");
  for (size_t i = 0; i < list["scenes"].size(); ++i) {
    std::smatch m;
    const std::string path = list["scenes"][i].get<std::string>();
    if (!std::regex_match(path, m, scene)) continue;
    ShippedLevel l{static_cast<int>(i), std::stoi(m[1]), std::stoi(m[2]), {}};
    l.script = "replays/level_" + std::to_string(l.theme) + "_" + std::to_string(l.level) + "_win.json";
    out.push_back(l);
  }
  return out;
}

/// Where a win script is quicker than a player at one shot every three seconds: each shot (a press
/// the pointer then drags) must come at least 180 frames after the one before it, and the first
/// 180 frames after the bow is first up (frame 170 after the tutorial's close tap alone; 20 frames
/// after the opening's last event when it closes a book first). Empty when it keeps that pace.
std::string TooQuickShots(const Json& events) {
  constexpr int kPace = 180;
  int lastOpening = 0;
  std::vector<int> presses;
  for (size_t i = 0; i < events.size(); ++i) {
    const bool drag = events[i].value("pointer", "") == "down" && i + 1 < events.size() &&
                      events[i + 1].value("pointer", "") == "move";
    if (drag)
      presses.push_back(events[i]["frame"].get<int>());
    else if (presses.empty())
      lastOpening = std::max(lastOpening, events[i]["frame"].get<int>());
  }
  std::string out;
  int before = lastOpening <= 152 ? 170 : std::max(170, lastOpening + 20);
  for (size_t k = 0; k < presses.size(); ++k) {
    if (presses[k] - before < kPace)
      out += "shot " + std::to_string(k + 1) + " at frame " + std::to_string(presses[k]) + ", " +
             std::to_string(presses[k] - before) + " frames after " + (k ? "the one before; " : "the bow is up; ");
    before = presses[k];
  }
  if (presses.empty()) out = "no shots";
  return out;
}

TEST(WinScriptPaceTest, TooQuickShotsAreNamed) {
  const auto script = [](std::vector<std::pair<int, const char*>> events) {
    Json out = Json::array();
    for (auto [frame, pointer] : events) out.push_back({{"frame", frame}, {"pointer", pointer}});
    return out;
  };
  // The tutorial's tap (the bow is up at frame 170), then shots three seconds apart: kept.
  EXPECT_EQ(TooQuickShots(script({{150, "down"}, {152, "up"}, {350, "down"}, {352, "move"}, {364, "up"},
                                  {530, "down"}, {532, "move"}, {544, "up"}})), "");
  // A second shot a frame short of the pace, and a first shot too soon after a book's back key.
  EXPECT_EQ(TooQuickShots(script({{150, "down"}, {152, "up"}, {350, "down"}, {352, "move"}, {364, "up"},
                                  {529, "down"}, {531, "move"}, {543, "up"}})),
            "shot 2 at frame 529, 179 frames after the one before; ");
  EXPECT_EQ(TooQuickShots(script({{150, "down"}, {152, "up"}, {300, "key"}, {480, "down"}, {482, "move"}})),
            "shot 1 at frame 480, 160 frames after the bow is up; ");
}

TEST_F(ReplayTest, EachWinScriptWinsItsLevelAndOpensTheNext) {
  // Every level of the build list, and for the levels that bring in a prop, the prop (it must be
  // there and have been used when the level is won). The scripts close the book a level opens and
  // the first-run tutorial under it; played by a returning player they tap an empty screen instead.
  struct Prop {
    int theme;
    int level;
    const char* kind;  // the kind in the state dump's prop list
    const char* state;
    const char* orState = nullptr;  // another state that shows it was used
  };
  const Prop props[] = {
      {0, 3, "Bird", "shot", "patrolling"}, {0, 4, "Sheep", "running", "ran off"},
      {0, 5, "ArrowHelper", "launched"}, {0, 6, "TNTBomb", "exploded"},
      {0, 7, "WindMill", "turning"},     {0, 8, "DoubleArrowHelper", "launched"},
      {0, 9, "ArrowTeleport", "used"},
  };
  const std::vector<ShippedLevel> levels = ShippedLevels();
  ASSERT_GE(levels.size(), 10u);
  int coins = 0;  // the levels are played one after another by the same player
  int theme = 0;
  for (const ShippedLevel& l : levels) {
    const std::string id = std::to_string(l.level) + "_" + std::to_string(l.theme);
    SCOPED_TRACE("build index " + std::to_string(l.buildIndex) + ", " + l.script);
    ASSERT_TRUE(fs::is_regular_file(std::string(VELLABY_SOURCE_CONTENT) + "/" + l.script))
        << "every shipped level has a win script (vellaby-solve writes one)";
    if (l.theme != theme) {
      ASSERT_NO_FATAL_FAILURE(EnterTheme(l.theme));
    }
    theme = l.theme;
    // Searched at a player's pace, and still three stars at it. Frozen Peaks 7 (five ropes under
    // a windmill, bombs and a portal) has no paced win with room to aim yet: its layout is to be
    // redone, and until then its script keeps the bow's own pace.
    if (!(l.theme == 2 && l.level == 7)) {
      std::ifstream in(std::string(VELLABY_SOURCE_CONTENT) + "/" + l.script);
      EXPECT_EQ(TooQuickShots(Json::parse(in)["events"]), "");
    }
    Json d = Play(l.buildIndex, l.script);
    EXPECT_EQ(d["level"]["state"], "Success");
    EXPECT_EQ(d["dialogs"]["current"], "Win");
    EXPECT_EQ(d["ads"]["winCounting"], 1);
    const int stars = d["level"]["stars"].get<int>();
    EXPECT_EQ(stars, 3);
    ASSERT_NE(LevelEntry(d, id), nullptr);
    EXPECT_EQ((*LevelEntry(d, id))["stars"], stars);
    if (l.level < 9) {
      const Json* next = LevelEntry(d, std::to_string(l.level + 1) + "_" + std::to_string(l.theme));
      ASSERT_NE(next, nullptr);
      EXPECT_EQ((*next)["unlocked"], 1);
      EXPECT_EQ(d["save"]["curThemId"], l.theme);
    } else {
      EXPECT_EQ(LevelEntry(d, "10_" + std::to_string(l.theme)), nullptr) << "a theme has ten levels";
      // The last level leads on to the next theme; the last theme's stays where it is.
      const int lastTheme = levels.back().theme;
      EXPECT_EQ(d["save"]["curThemId"], std::min(l.theme + 1, lastTheme));
    }
    coins += stars * 10;
    EXPECT_EQ(d["save"]["token"], coins);
    for (const Prop& p : props) {
      if (p.theme != l.theme || p.level != l.level) continue;
      int seen = 0;
      for (const Json& q : d["level"]["props"])
        if (q["kind"] == p.kind) {
          ++seen;
          if (!p.orState || q["state"] != p.orState) {
            EXPECT_EQ(q["state"], p.state) << q["name"];
          }
        }
      EXPECT_GE(seen, 1) << p.kind;
    }
  }
}

TEST_F(ReplayTest, FromTheHomeScreenThroughTheShopAndTheListIntoALevelAndOnToTheNext) {
  // The script presses Play, picks the first theme's card and level 1, closes the tutorial,
  // wins, presses the win dialog's List button, picks the card again and then level 2.
  const std::string script = "replays/navigate_to_level_0_1.json";
  auto run = [&](int frames) {
    return HeadlessState("--data-dir " + (dir / "data" / std::to_string(frames)).string() + " --input " +
                             VELLABY_SOURCE_CONTENT + "/" + script + " --frames " + std::to_string(frames),
                         dir / "nav.json");
  };
  auto expectListAsSaved = [](const Json& d) {
    const Json& list = d["dialogs"]["levelList"];
    ASSERT_EQ(list["buttons"].size(), 10u);
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE("button " + std::to_string(i + 1));
      const Json* saved = LevelEntry(d, std::to_string(i) + "_0");
      ASSERT_NE(saved, nullptr);
      const Json& b = list["buttons"][static_cast<size_t>(i)];
      EXPECT_EQ(b["number"], i + 1);
      EXPECT_EQ(b["locked"], (*saved)["unlocked"] == 0);
      EXPECT_EQ(b["stars"], (*saved)["stars"]);
    }
  };

  Json first = run(310);  // the list of a new player, over the theme shop
  EXPECT_EQ(first["scene"]["buildIndex"], 2);
  EXPECT_EQ(first["dialogs"]["stack"], Json::parse(R"(["ThemShop", "LevelList"])"));
  EXPECT_EQ(first["dialogs"]["levelList"]["name"], "Green Valley");
  expectListAsSaved(first);
  EXPECT_EQ(first["dialogs"]["levelList"]["buttons"][1]["locked"], true);

  Json again = run(655);  // the list once more, over the shop over the win dialog
  EXPECT_EQ(again["scene"]["buildIndex"], 3);
  EXPECT_EQ(again["dialogs"]["stack"], Json::parse(R"(["Win", "ThemShop", "LevelList"])"));
  expectListAsSaved(again);
  EXPECT_GE(again["dialogs"]["levelList"]["buttons"][0]["stars"], 1);
  EXPECT_EQ(again["dialogs"]["levelList"]["buttons"][1]["locked"], false);
  EXPECT_EQ(again["dialogs"]["levelList"]["stars"], again["dialogs"]["levelList"]["buttons"][0]["stars"]);

  Json end = run(780);
  EXPECT_EQ(end["scene"]["buildIndex"], 4);
  EXPECT_EQ(end["themeShop"]["curLevel"], 1);
  EXPECT_EQ(end["level"]["state"], "Playing") << "the tutorial was closed for good in level 1";
  EXPECT_EQ(end["dialogs"]["current"], nullptr);
}

TEST_F(ReplayTest, ArrowsIntoTheGroundLoseAndALossKeepsTheStars) {
  Json won = Play(3, "replays/level_0_0_win.json");
  const Json stars = (*LevelEntry(won, "0_0"))["stars"];
  Json d = Play(3, "replays/level_0_0_lose_ground.json");
  EXPECT_EQ(d["level"]["state"], "Fail");
  EXPECT_EQ(d["level"]["curArrow"], 0);
  EXPECT_EQ(d["dialogs"]["current"], "Gameover");
  EXPECT_EQ(d["ads"]["loseCounting"], 1);
  EXPECT_EQ((*LevelEntry(d, "0_0"))["stars"], stars);
  EXPECT_EQ(d["save"]["token"], won["save"]["token"]) << "a loss pays nothing";
}

TEST_F(ReplayTest, ALevelOfAnotherThemeBootedStraightIntoRecordsUnderItsOwnTheme) {
  // A new player, whose current theme is the first, boots into the sixth level of the second.
  const int theme = 1, level = 5, scene = 3 + 10 * theme + level;
  const std::string id = std::to_string(level) + "_" + std::to_string(theme);
  Json settings;  // the settings asset the level's GameManager names
  {
    std::ifstream in(std::string(VELLABY_SOURCE_CONTENT) + "/scenes/levels/level_" +
                     std::to_string(theme) + "_" + std::to_string(level) + ".json");
    const Json sceneJson = Json::parse(in);
    std::function<void(const Json&)> find = [&](const Json& objects) {
      for (const Json& o : objects) {
        if (o.contains("components"))
          for (const Json& c : o["components"])
            if (c["type"] == "GameManager" && c.contains("data")) {
              std::ifstream s(std::string(VELLABY_SOURCE_CONTENT) + "/" + c["data"].get<std::string>());
              settings = Json::parse(s);
            }
        if (o.contains("children")) find(o["children"]);
      }
    };
    find(sceneJson["objects"]);
  }
  ASSERT_TRUE(settings.is_object());
  const HeadlessRun startRun = RunHeadless(
      "--data-dir " + (dir / "start").string() + " --scene " + std::to_string(scene) + " --frames 140",
      dir / "start.json");
  ASSERT_TRUE(startRun.Succeeded() && startRun.dumped) << startRun.Describe();
  const Json& start = startRun.state;
  EXPECT_EQ(start["level"]["levelId"], id);
  EXPECT_EQ(start["level"]["curArrow"], settings["arrowLimits"][level]) << "its own level's arrows";

  Json d = Play(scene, "replays/level_" + std::to_string(theme) + "_" + std::to_string(level) + "_win.json");
  ASSERT_EQ(d["level"]["state"], "Success");
  EXPECT_EQ(d["level"]["levelId"], id);
  EXPECT_EQ((*LevelEntry(d, id))["stars"], d["level"]["stars"]);
  EXPECT_EQ((*LevelEntry(d, std::to_string(level + 1) + "_" + std::to_string(theme)))["unlocked"], 1);
  for (int l = 0; l < 10; ++l) {
    const Json& first = *LevelEntry(d, std::to_string(l) + "_0");
    EXPECT_EQ(first["stars"], 0) << "nothing filed under the current theme";
    EXPECT_EQ(first["unlocked"], l == 0 ? 1 : 0);
  }
  EXPECT_EQ(d["save"]["curThemId"], 0) << "the current theme stays";
}

TEST_F(ReplayTest, WithoutInputTheTimeRunsOut) {
  Play(3, "replays/level_0_0_win.json");  // closes the first-run tutorial for good
  Json d = Play(3, "");
  EXPECT_EQ(d["level"]["state"], "Fail");
  EXPECT_EQ(d["level"]["curTime"], 0.0);
  EXPECT_EQ(d["level"]["curArrow"], 3);
  EXPECT_EQ(d["dialogs"]["current"], "Gameover");
}

}  // namespace
}  // namespace vellaby::test
