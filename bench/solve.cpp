// The solver's speed on the last level of the build list (the hardest shipped): how many shots
// it plays per second of wall time with its default four workers, each shot going on from a
// copy of the run kept at the search's moment (`solve_shots_per_second`) and, side by side in
// the same run, booting and replaying every shot from the first frame as the search did before
// (`solve_replay_shots_per_second`); how fast one headless run of the level goes compared with
// real time (the boot and the committed win script, frame by frame as the game plays it); how
// long the boot to the first shot takes; and the time to a first hint on the five hardest
// levels: the committed win's first shot played, then a search for the rest from there, whose
// first shot is the hint (`hint_seconds_<theme>_<level>`, and `hint_replay_seconds_...` booting
// every shot). The hardest are the last level of each theme and the two others whose hint takes
// longest. Prints name=value lines.
//
//   VELLABY_BENCH_LEVEL=content/levels/theme_2/level_9.json build-release/bench/solve
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "level/level_description.h"
#include "platform/core/resources.h"
#include "sim/solver.h"

using namespace vellaby;
namespace fs = std::filesystem;

namespace {

struct RunSpeed {
  long long frames = 0;
  double seconds = 0;
};

/// One run of the level from the boot to its outcome with the committed script. Measured before
/// the search, so it is the process's first run and starts from nothing as the game does.
RunSpeed TimeOneRun(const LevelDesc& level, const std::string& content) {
  RunSpeed r;
  try {
    const std::string script = (fs::path(content) / level.WinScriptPath()).string();
    Json events = fs::exists(script) ? ParseJson(Resources::ReadFile(script, script), script)
                                     : ScriptJson({});
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    LevelSim sim(content, level.BuildIndex());
    sim.SetScript(events);
    sim.RunUntilOutcome(60 * 180);
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.frames = sim.frame();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "solve: the level does not run: %s\n", e.what());
  }
  return r;
}

/// The boot every shot of a search pays before its own frames: the level loaded and played to
/// the first shot frame, best of a few.
double TimeBoot(const LevelDesc& level, const std::string& content) {
  const LevelBoot boot(level, content);
  double best = 0;
  for (int i = 0; i < 5; ++i) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    (void)boot.Start();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    if (i == 0 || s < best) best = s;
  }
  return best;
}

/// The committed win's first shot and what comes before it, as a player would have played
/// them: the events up to that shot's release. Empty when the level has no such script.
Json FirstShotPlayed(const LevelDesc& level, const std::string& content) {
  const std::string path = (fs::path(content) / level.WinScriptPath()).string();
  if (!fs::exists(path)) return Json();
  const Json script = ParseJson(Resources::ReadFile(path, path), path);
  const Json& ev = script.at("events");
  Json played = Json::array();
  bool pressed = false;
  for (size_t i = 0; i < ev.size(); ++i) {
    played.push_back(ev[i]);
    const std::string pointer = ev[i].value("pointer", "");
    if (pointer == "down" && i + 1 < ev.size() && ev[i + 1].value("pointer", "") == "move") pressed = true;
    if (pressed && pointer == "up") return played;
  }
  return Json();
}

struct Hint {
  std::string name;  // theme_level
  double seconds = 0;
  bool found = false;
};

/// The time a hint takes: a search from the moment after the first shot, as the game asks.
Hint TimeHint(const LevelDesc& level, const std::string& content, bool snapshots) {
  Hint h;
  h.name = std::to_string(level.theme) + "_" + std::to_string(level.level);
  SolveOptions o;
  o.contentDir = content;
  o.progressEvery = 0;
  o.snapshots = snapshots;
  o.opening = FirstShotPlayed(level, content);
  if (o.opening.is_null()) return h;
  const SolveResult r = Solve(level, o);
  h.seconds = r.seconds;
  h.found = !r.plan.empty();
  return h;
}

/// Shots per second of a search that plays every candidate up to its budget.
SolveResult TimeSearch(const LevelDesc& level, const std::string& content, bool snapshots, int budget) {
  SolveOptions o;
  o.contentDir = content;
  o.budget = budget;
  o.exhaustive = true;
  o.progressEvery = 0;
  o.snapshots = snapshots;
  return Solve(level, o);
}

}  // namespace

int main() {
  const std::string content = VELLABY_SOURCE_CONTENT;
  std::string file;
  std::vector<LevelDesc> levels;
  for (const std::string& f : FindLevelFiles(content)) levels.push_back(ReadLevelDesc(f));
  if (const char* env = std::getenv("VELLABY_BENCH_LEVEL"); env && *env) {
    file = env;
  } else {
    int best = -1;
    for (const LevelDesc& d : levels)
      if (d.BuildIndex() > best) {
        best = d.BuildIndex();
        file = d.file;
      }
  }
  if (file.empty()) {
    std::fprintf(stderr, "solve: no level to measure\n");
    return 1;
  }
  const LevelDesc level = ReadLevelDesc(file);
  // Both sides absolute: a relative level path against the absolute content folder said nothing.
  std::printf("solve_level=%s\n",
              fs::weakly_canonical(fs::absolute(file)).lexically_relative(fs::weakly_canonical(content)).c_str());

  const RunSpeed run = TimeOneRun(level, content);
  if (run.seconds > 0) {
    std::printf("headless_frames=%lld\n", run.frames);
    std::printf("headless_realtime_multiple=%.1f\n", (run.frames / 60.0) / run.seconds);
  }
  std::printf("solve_boot_seconds=%.4f\n", TimeBoot(level, content));

  // Every candidate of every round up to the budget, not stopping at a three-star win: a
  // measure of speed, which ends before any plan is complete, so it finds no stars.
  const SolveResult kept = TimeSearch(level, content, true, 2000);
  const SolveResult replayed = TimeSearch(level, content, false, 200);
  auto rate = [](const SolveResult& r) { return r.seconds > 0 ? r.shots / r.seconds : 0.0; };
  std::printf("solve_shots=%d\n", kept.shots);
  std::printf("solve_seconds=%.3f\n", kept.seconds);
  std::printf("solve_shots_per_second=%.1f\n", rate(kept));
  std::printf("solve_sim_frames_per_second=%.0f\n", kept.seconds > 0 ? kept.frames / kept.seconds : 0.0);
  std::printf("solve_replay_shots=%d\n", replayed.shots);
  std::printf("solve_replay_shots_per_second=%.1f\n", rate(replayed));
  std::printf("solve_speedup=%.1f\n", rate(replayed) > 0 ? rate(kept) / rate(replayed) : 0.0);

  // The search as the solver tool runs it (stopping at a three-star win): the stars it finds.
  SolveOptions o;
  o.contentDir = content;
  o.progressEvery = 0;
  const SolveResult solved = Solve(level, o);
  std::printf("solve_stars=%d\n", solved.stars);
  std::printf("solve_found_seconds=%.3f\n", solved.seconds);

  // Hints: every level's from copies, then the five hardest also booting every shot.
  std::vector<std::pair<Hint, const LevelDesc*>> hints;
  int lastLevel = 0;
  for (const LevelDesc& d : levels) lastLevel = std::max(lastLevel, d.level);
  for (const LevelDesc& d : levels) hints.emplace_back(TimeHint(d, content, true), &d);
  std::vector<std::pair<Hint, const LevelDesc*>> hardest, rest;
  for (auto& h : hints) (h.second->level == lastLevel ? hardest : rest).push_back(h);
  std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first.seconds > b.first.seconds; });
  for (size_t i = 0; i < rest.size() && hardest.size() < 5; ++i) hardest.push_back(rest[i]);
  double worst = 0;
  for (const auto& [h, d] : hardest) {
    std::printf("hint_seconds_%s=%.3f\n", h.name.c_str(), h.seconds);
    std::printf("hint_found_%s=%d\n", h.name.c_str(), h.found ? 1 : 0);
    std::printf("hint_replay_seconds_%s=%.3f\n", h.name.c_str(), TimeHint(*d, content, false).seconds);
    worst = std::max(worst, h.seconds);
  }
  std::printf("hint_seconds_worst=%.3f\n", worst);
  return 0;
}
