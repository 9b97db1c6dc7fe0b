// Runs kept in arenas and gone on from copies: a run continued from a kept moment ends exactly as
// the same script played straight through, and a search that starts its shots from kept moments
// finds what one booting every shot finds.
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/game_state_dump.h"
#include "level/level_description.h"
#include "platform/app/frame_overlay.h"
#include "platform/app/state_dump.h"
#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/core/resources.h"
#include "platform/core/run_arena.h"
#include "sim/level_sim.h"
#include "sim/sim_worker.h"
#include "sim/solver.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

const std::string kContent = VELLABY_SOURCE_CONTENT;
const std::string kFixtures = std::string(VELLABY_TEST_DATA) + "/levels";

Json ReadJson(const std::string& path) { return Resources::ParseJson(Resources::ReadFile(path, path), path); }

/// Every member of an outcome, floats to the bit.
std::string Describe(const LevelOutcome& o) {
  return fmt::format("state {} stars {} time {:a} arrows {:a} rescued {} mask {:x} hurt {} frames {} miss {:a} "
                     "archer {:a},{:a}",
                     o.state, o.stars, o.curTime, o.curArrow, o.rescued, o.rescuedMask, o.lifeLost, o.frames,
                     o.miss, o.archerX, o.archerY);
}

/// The game's state dump of a run, as text on the ordinary heap.
std::string DumpOf(LevelSim& sim) {
  StateDump dump;
  AddGameDumpMembers(dump, sim.engine(), sim.engine().Service<FrameOverlay>());
  const std::string text = dump.Build().dump(1);
  std::string out;
  {
    ArenaPause outside;
    out = text;
  }
  return out;
}

struct Ending {
  std::string outcome, dump;
};

/// The presses and releases of a script's shots.
std::vector<std::pair<int, int>> ShotsOf(const Json& script) {
  std::vector<std::pair<int, int>> shots;
  const Json& ev = script.at("events");
  for (size_t i = 0; i + 1 < ev.size(); ++i)
    if (ev[i].value("pointer", "") == "down" && ev[i + 1].value("pointer", "") == "move")
      for (size_t j = i + 1; j < ev.size(); ++j)
        if (ev[j].value("pointer", "") == "up") {
          shots.emplace_back(ev[i].at("frame").get<int>(), ev[j].at("frame").get<int>());
          break;
        }
  return shots;
}

constexpr int kLastFrame = 60 * 60;
constexpr int kBootPause = kTutorialTapFrame + 5;  // before any shot, the tap pressed

TEST(LevelSnapshotTest, ThisBuildKeepsRunsInArenasUnlessSanitized) {
  // A build whose allocation functions do not reach the physics library or the C++ runtime
  // would replay every shot without saying so: this says so.
  EXPECT_EQ(RunArena::Supported(), VELLABY_RUN_ARENA == 1);
  const LevelBoot boot(ReadLevelDesc(kContent + "/levels/theme_0/level_0.json"), kContent);
  EXPECT_EQ(boot.Worker(0).snapshots(), RunArena::Supported());
}

TEST(LevelSnapshotTest, ARunGoneOnFromAKeptMomentEndsAsTheStraightRun) {
  struct Case {
    const char* level;
    const char* moment;
    int shot;    // the shot the moment follows; -1: the frame below from the start
    int offset;  // frames after that shot's release
  };
  const Case cases[] = {
      {"theme_0/level_0", "after the tutorial tap", -1, kTutorialTapFrame + 10},
      {"theme_0/level_3", "an arrow in flight, a bird about", 0, 8},
      {"theme_0/level_4", "a rope cut, the sheep about", 0, 70},
      {"theme_0/level_6", "bombs and crates, after the first shot", 0, 40},
      {"theme_2/level_7", "teleport, windmill and bombs, mid-level", 1, 20},
      {"theme_2/level_9", "an icicle fallen, another hanging, a crow about", 1, 20},
  };
  // A run kept in an arena has no thread of its own: a thread would go on touching the memory
  // that a restore puts back under it.
  auto threads = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& t : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
  };
  const size_t threadsBefore = threads();
  const RunArena::Strays before = RunArena::CountedStrays();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + ": " + c.moment);
    const LevelDesc level = ReadLevelDesc(kContent + "/levels/" + c.level + ".json");
    const Json script = ReadJson((fs::path(kContent) / level.WinScriptPath()).string());
    const auto shots = ShotsOf(script);
    ASSERT_GT(shots.size(), static_cast<size_t>(std::max(c.shot, 0)));
    const int moment = c.shot < 0 ? c.offset : shots[static_cast<size_t>(c.shot)].second + c.offset;

    // Straight through, as the game plays the script: one run from the boot.
    Ending straight;
    {
      LevelSim sim(kContent, level.BuildIndex());
      sim.SetScript(script);
      sim.RunUntilOutcome(kLastFrame);
      straight = {Describe(sim.Outcome()), DumpOf(sim)};
    }
    ASSERT_NE(straight.outcome.find("state 2"), std::string::npos) << "the committed script wins: " << straight.outcome;

    // A worker booted to before the shots: the first run keeps the moment and plays on, a
    // second plays another shot from it, a third goes on from it with the script again.
    Json opening = Json::array();
    for (const Json& e : script["events"])
      if (e["frame"].get<int>() < kBootPause) opening.push_back(e);
    const LevelBoot boot(level, kContent, opening, kBootPause);
    SimWorker& worker = boot.Worker(0);
    const std::string first = Describe(worker.Play(script, moment, kLastFrame));
    Json other{{"events", Json::array()}};
    for (const Json& e : script["events"])
      if (e["frame"].get<int>() < moment) other["events"].push_back(e);
    const Json shot = ScriptJson({Shot{moment + 30, 40, 0.45f}}, false);
    for (const Json& e : shot["events"]) other["events"].push_back(e);
    (void)worker.Play(other, moment, kLastFrame);
    const std::string again = Describe(worker.Play(script, moment, kLastFrame));
    EXPECT_EQ(first, straight.outcome);
    EXPECT_EQ(again, straight.outcome);
    EXPECT_EQ(threads(), threadsBefore);
    if (worker.snapshots()) {
      EXPECT_EQ(worker.counts().boots, 1);
      EXPECT_EQ(worker.counts().restores, 2);
      EXPECT_EQ(worker.InLast([](LevelSim& sim) { return DumpOf(sim); }), straight.dump);
    }
  }
  const RunArena::Strays after = RunArena::CountedStrays();
  EXPECT_EQ(after.heapFreedInside, before.heapFreedInside) << "a run let go of heap memory a copy would free again";
  EXPECT_EQ(after.arenaFreedOutside, before.arenaFreedOutside) << "arena memory was let go of outside its run";
}

TEST(LevelSnapshotTest, ASearchFromKeptMomentsFindsWhatBootingEveryShotFinds) {
  // The fixture level and the windows of a committed win, each searched both ways, side by
  // side on several workers: the same shots tried, the same plan and windows found.
  auto plan = [](const SolveResult& r) {
    std::string s = fmt::format("won {} stars {} time {:a} shots {} frames {}:", r.won, r.stars, r.timeLeft, r.shots,
                                r.frames);
    for (const Shot& shot : r.plan) s += fmt::format(" {}@{:a}/{:a}", shot.pressFrame, shot.aim, shot.pull);
    return s;
  };
  const LevelDesc fixture = ReadLevelDesc(kFixtures + "/solve/two_ropes_over_wall.json");
  SolveOptions o;
  o.contentDir = kContent;
  o.budget = 120;
  o.workers = 3;
  o.progressEvery = 0;
  o.snapshots = false;
  const SolveResult replayed = Solve(fixture, o);
  o.snapshots = true;
  const SolveResult kept = Solve(fixture, o);
  EXPECT_TRUE(kept.won);
  EXPECT_EQ(plan(kept), plan(replayed));

  const LevelDesc level = ReadLevelDesc(kContent + "/levels/theme_0/level_1.json");
  const Json win = ReadJson((fs::path(kContent) / level.WinScriptPath()).string());
  std::vector<Shot> shots;
  for (auto [press, release] : ShotsOf(win)) {
    (void)release;
    shots.push_back({press, 0, 0});
  }
  // The committed shots' aims and pulls, read the way the solver tool reads them.
  const Json& ev = win["events"];
  for (size_t i = 0, k = 0; i + 1 < ev.size() && k < shots.size(); ++i) {
    if (ev[i]["frame"].get<int>() != shots[k].pressFrame || ev[i].value("pointer", "") != "down") continue;
    size_t j = i + 1;
    while (ev[j].value("pointer", "") != "up") ++j;
    const float dx = ev[j]["x"].get<float>() - ev[i]["x"].get<float>();
    const float dy = ev[j]["y"].get<float>() - ev[i]["y"].get<float>();
    shots[k].aim = std::atan2(-dy, -dx) * 57.29578f;
    shots[k].pull = std::sqrt(dx * dx + dy * dy) * 1.5f;
    ++k;
  }
  auto windows = [&](bool snapshots) {
    SolveOptions w;
    w.contentDir = kContent;
    w.workers = 4;
    w.snapshots = snapshots;
    std::string s;
    for (const ShotWindow& sw : ShotWindows(level, w, shots, 0.5f, 3)) s += fmt::format(" {:a}/{:a}", sw.below, sw.above);
    return s;
  };
  EXPECT_EQ(windows(true), windows(false));
}

#if VELLABY_RUN_ARENA
struct Counter {
  int n = 0;
};

const std::string& MadeOnFirstAsk() {
  static const std::string text(200, 'x');  // past the short-string buffer: on the heap
  return text;
}

TEST(RunArenaTest, ARestoreBringsBackTheMomentAndForgetsWhatCameAfter) {
  auto arena = RunArena::Make();
  ASSERT_TRUE(arena);
  RunLocal<Counter>().n = 5;  // this thread's own, outside arenas
  std::vector<int>* list = nullptr;
  RunArena::Image image;
  size_t savedAt = 0;
  {
    RunArena::Active in(*arena);
    EXPECT_EQ(RunLocal<Counter>().n, 0) << "an arena has its own run-local state";
    EXPECT_EQ(Engine::TryCurrent(), nullptr) << "and its own current engine";
    list = new std::vector<int>{1, 2, 3};
    EXPECT_TRUE(arena->Contains(list) && arena->Contains(list->data()));
    RunLocal<Counter>().n = 7;
    image = arena->Save();
    savedAt = image.size();
    list->assign(1000, 9);
    RunLocal<Counter>().n = 9;
    (void)MadeOnFirstAsk();
    arena->Restore(image);
    EXPECT_EQ(arena->used(), savedAt);
    EXPECT_EQ(*list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(RunLocal<Counter>().n, 7);
    // What was handed out after the save reads as fresh memory again, as it did the first time.
    auto* fresh = static_cast<unsigned char*>(arena->Allocate(4000 * sizeof(int), 16));
    bool zero = true;
    for (size_t i = 0; i < 4000 * sizeof(int); ++i) zero = zero && fresh[i] == 0;
    EXPECT_TRUE(zero);
  }
  EXPECT_EQ(RunLocal<Counter>().n, 5);

  // Memory of the arena let go of by another thread is left alone and counted (the list and
  // its elements).
  const RunArena::Strays before = RunArena::CountedStrays();
  std::thread([list] { delete list; }).join();
  EXPECT_EQ(RunArena::CountedStrays().arenaFreedOutside, before.arenaFreedOutside + 2);

  // A static made while the arena was active is the process's: still there once it is gone.
  arena.reset();
  EXPECT_EQ(MadeOnFirstAsk(), std::string(200, 'x'));
}
#endif

}  // namespace
}  // namespace vellaby::test
