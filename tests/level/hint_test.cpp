// The level's hint: what a press costs and shows as the search answers, and the recording that
// lets the search stand where the level stands.
#include <memory>

#include "level/hint_button.h"
#include "level/hint_recorder.h"
#include "level/level_state.h"
#include "level_fixture.h"
#include "platform/app/state_dump.h"
#include "platform/core/resources.h"
#include "progress/preferences.h"
#include "sim/hint_finder.h"
#include "sim/level_sim.h"
#include "sim/solver.h"
#include "level/level_description.h"

namespace vellaby::test {
namespace {

/// A door whose searches answer when the test says so.
struct FakeFinder {
  std::shared_ptr<HintJob> job;
  int searches = 0;
  int outOfCoins = 0;
  void Install() {
    HintDoor door;
    door.search = [this](const HintRequest&) {
      ++searches;
      job = std::make_shared<HintJob>();
      return job;
    };
    door.showOutOfCoins = [this] { ++outOfCoins; };
    Hints::Install(std::move(door));
  }
  void Answer(int shots) {
    job->answer.found = shots > 0;
    for (int i = 0; i < shots; ++i) job->answer.plan.push_back({10 * i, 30.0f + i, 0.4f, {{0, 0}, {1, 1}}});
    job->done = true;
  }
};

class HintTest : public LevelTest {
 protected:
  HintTest() {
    StartLevel(2);
    hint = Spawn("HintButton")->AddComponent<HintButton>();
    hint->SetSettings({30, 3, 5});
    Frame();
    finder.Install();
  }
  /// The level lost `fails` times before, and `coins` in the purse.
  void Before(int fails, int coins) {
    hint->Dismiss();
    CPlayerPrefs::SetString(HintButton::kFailsKey, "{}");
    for (int i = 0; i < fails; ++i) HintButton::CountFail(ThemeShop::LevelId(shop->CurLevel(), gm->LevelTheme()));
    hint->Start();
    data->prefData.token = coins;
  }
  Json Dump() { return HintButton::DumpMember(); }
  FakeFinder finder;
  HintButton* hint = nullptr;
};

// What a press costs: the price when the search finds a win, nothing after three lost tries or
// when it finds none, and the out-of-coins dialog (with no search) when the coins fall short.
TEST_F(HintTest, APressCostsWhatTheLevelsFailuresAndTheAnswerSay) {
  struct Case {
    const char* name;
    int fails, coins, shots;  // shots: what the search finds (0: no win)
    bool searched;
    int coinsAfter;
    const char* state;
  } cases[] = {
      {"paid", 0, 100, 1, true, 70, "shown"},
      {"the price exactly", 2, 30, 1, true, 0, "shown"},
      {"free after three lost tries", 3, 100, 1, true, 100, "shown"},
      {"free with no coins", 4, 0, 1, true, 0, "shown"},
      {"none found costs nothing", 0, 100, 0, true, 100, "none-found"},
      {"out of coins", 0, 29, 1, false, 29, "idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Before(c.fails, c.coins);
    EXPECT_EQ(Dump()["cost"], c.fails >= 3 ? 0 : 30);
    EXPECT_EQ(Dump()["free"], c.fails >= 3);
    const int searches = finder.searches, refused = finder.outOfCoins;
    hint->Press();
    EXPECT_EQ(finder.searches - searches, c.searched ? 1 : 0);
    EXPECT_EQ(finder.outOfCoins - refused, c.searched ? 0 : 1);
    if (c.searched) {
      Frame();
      EXPECT_EQ(Dump()["state"], "thinking") << "the frame goes on while the search runs";
      hint->Press();
      EXPECT_EQ(finder.searches - searches, 1) << "a press while thinking asks nothing more";
      EXPECT_EQ(data->prefData.token, c.coins) << "nothing is paid before the answer";
      finder.Answer(c.shots);
      Frame();
    }
    EXPECT_EQ(Dump()["state"], c.state);
    EXPECT_EQ(data->prefData.token, c.coinsAfter);
    if (c.shots > 0 && c.searched) {
      EXPECT_EQ(Dump()["aim"], 30.0);
      EXPECT_EQ(Dump()["pull"], 0.4);
    }
  }
}

// The ghost stays until the player shoots or presses again; "no winning shot" fades by itself;
// after five lost tries the whole solution is shown, a shot at a time as each is shot.
TEST_F(HintTest, TheAnswerStaysUntilTheShotAndShowMeWalksThroughTheSolution) {
  Before(0, 100);
  hint->Press();
  finder.Answer(2);
  Frame();
  ASSERT_EQ(Dump()["state"], "shown");
  EXPECT_EQ(Dump()["shots"], 1) << "a hint is the next shot only";
  hint->Press();
  EXPECT_EQ(Dump()["state"], "idle") << "pressed again, the hint is dismissed";

  Before(0, 100);
  hint->Press();
  finder.Answer(0);
  Frame();
  EXPECT_EQ(Dump()["state"], "none-found");
  Frames(200);
  EXPECT_EQ(Dump()["state"], "idle");

  Before(5, 0);
  EXPECT_EQ(Dump()["showMe"], true);
  hint->Press();
  finder.Answer(2);
  Frame();
  ASSERT_EQ(Dump()["state"], "shown");
  EXPECT_EQ(Dump()["shots"], 2);
  EXPECT_EQ(Dump()["shot"], 0);
  gm->curArrow_ -= 1;  // the player shot
  Frame();
  EXPECT_EQ(Dump()["shot"], 1);
  EXPECT_EQ(Dump()["aim"], 31.0);
  gm->curArrow_ -= 1;
  Frame();
  EXPECT_EQ(Dump()["state"], "idle");
}

// A lost level counts a lost try of that level, kept in the preference store.
TEST_F(HintTest, LostTriesAreCountedPerLevel) {
  Before(0, 100);
  gm->Fail();
  EXPECT_EQ(HintButton::FailsOf(ThemeShop::LevelId(shop->CurLevel(), gm->LevelTheme())), 1);
  EXPECT_EQ(Dump()["fails"], 1);
  EXPECT_EQ(HintButton::FailsOf(ThemeShop::LevelId(shop->CurLevel() + 1, gm->LevelTheme())), 0);
}

/// Level 0_2 played by a "player": the win script's first shot, at frames of varying length,
/// through a recorder, as the game records a level.
struct Played {
  Json level, physics;
  int frames = 0, levelFrame = 0;
  HintRequest request;
};

constexpr int kLevel02 = 5;

/// The opening of level 0_2 (its book closed, the tutorial tapped away) and the win's first shot,
/// played as soon as the bow is up: the part of the hint script before it buys the hint.
Json FirstShotOfTheWin() {
  Json win = Resources::ParseJson(Resources::ReadFile(std::string(VELLABY_SOURCE_CONTENT) + "/replays/level_0_2_hint.json", "hint"), "hint");
  Json events = Json::array();
  for (const Json& e : win["events"])
    if (e["frame"].get<int>() < 300) events.push_back(e);
  return Json{{"events", events}};
}

std::vector<double> UnevenSteps(int n) {
  std::vector<double> steps;
  for (int i = 0; i < n; ++i) steps.push_back(i % 7 == 3 ? 0.05 : i % 3 ? 1.0 / 144.0 : 1.0 / 75.0);
  return steps;
}

Played Record(int frames) {
  RunStart uneven;
  uneven.steps = UnevenSteps(frames);
  LevelSim sim(VELLABY_SOURCE_CONTENT, kLevel02, {}, nullptr, &uneven);
  sim.SetScript(FirstShotOfTheWin());
  HintRecorder::Of(sim.engine()).Wrap();
  sim.RunTo(frames);
  Played p;
  p.frames = frames;
  p.levelFrame = sim.levelFrame();
  p.level = LevelState::DumpMember();
  p.physics = StateDump::PhysicsMember(sim.engine());
  HintRecorder& rec = HintRecorder::Of(sim.engine());
  p.request.buildIndex = kLevel02;
  p.request.events = rec.events();
  p.request.steps = rec.steps();
  p.request.phase = rec.phase();
  return p;
}

// The recording played back in a run of its own, with its steps, stands where the level stood:
// the same clock, arrows, characters and bodies.
TEST(HintRecording, PlayedBackItStandsWhereTheLevelStood) {
  const Played live = Record(420);
  ASSERT_GT(live.levelFrame, 0);
  ASSERT_EQ(live.request.steps.size(), static_cast<size_t>(live.frames - live.levelFrame));
  RunStart start;
  start.steps = live.request.steps;
  start.phase = live.request.phase;
  LevelSim again(VELLABY_SOURCE_CONTENT, kLevel02, {}, nullptr, &start);
  Json events = Json::array();
  for (Json e : live.request.events) {
    e["frame"] = e["frame"].get<int>() + live.levelFrame;
    events.push_back(e);
  }
  again.SetScript(Json{{"events", events}});
  again.RunTo(live.frames);
  EXPECT_EQ(again.levelFrame(), live.levelFrame);
  EXPECT_EQ(LevelState::DumpMember(), live.level);
  EXPECT_EQ(StateDump::PhysicsMember(again.engine()), live.physics);
  EXPECT_FALSE(live.level["trail"]["points"].empty()) << "the shot was played";
}

// From a level part played, the hint is a win from there: the level stood where the recording
// left it and the answer's shots played on from there win it, and the shot comes after the
// frames the level has already played.
TEST(HintRecording, TheHintFromPartWayWinsFromThere) {
  const Played live = Record(420);
  HintFinderOptions options;
  options.contentDir = VELLABY_SOURCE_CONTENT;
  const HintAnswer answer = FindHint(live.request, options);
  ASSERT_TRUE(answer.found) << answer.error;
  ASSERT_FALSE(answer.plan.empty());
  EXPECT_GE(answer.plan.front().frame, live.frames - live.levelFrame) << "the shot comes after now";
  EXPECT_FALSE(answer.plan.front().path.empty());

  RunStart start;
  start.steps = live.request.steps;
  start.phase = live.request.phase;
  Json opening = Json::array();
  for (Json e : live.request.events) {
    e["frame"] = e["frame"].get<int>() + live.levelFrame;
    opening.push_back(e);
  }
  std::vector<Shot> shots;
  for (const HintShot& s : answer.plan) shots.push_back({s.frame + live.levelFrame, s.aim, s.pull});
  const LevelDesc level = ReadLevelDesc(std::string(VELLABY_SOURCE_CONTENT) + "/levels/theme_0/level_2.json", false);
  const LevelBoot boot(level, VELLABY_SOURCE_CONTENT, opening, shots.front().pressFrame, start);
  std::unique_ptr<LevelSim> sim = boot.Start();
  EXPECT_EQ(sim->Outcome().rescued, 1) << "where the player left it: one cut down";
  sim->SetScript(ScriptJson(shots));
  sim->RunUntilOutcome(shots.back().ReleaseFrame() + 60 * 30);
  EXPECT_EQ(sim->Outcome().state, static_cast<int>(GameManager::GameState::Success));
}

}  // namespace
}  // namespace vellaby::test
