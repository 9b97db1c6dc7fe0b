// The solver's speed on the last level of the build list (the hardest shipped): how many shots
// it plays per second of wall time with its default four workers, how fast one headless run of
// the level goes compared with real time (the boot and the committed win script, frame by frame
// as the game plays it), and how long the boot to the first shot takes, which every shot of a
// search pays. Prints name=value lines.
//
//   VELLABY_BENCH_LEVEL=content/levels/theme_2/level_9.json build-release/bench/solve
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

}  // namespace

int main() {
  const std::string content = VELLABY_SOURCE_CONTENT;
  std::string file;
  if (const char* env = std::getenv("VELLABY_BENCH_LEVEL"); env && *env) {
    file = env;
  } else {
    int best = -1;
    for (const std::string& f : FindLevelFiles(content)) {
      LevelDesc d = ReadLevelDesc(f);
      if (d.BuildIndex() > best) {
        best = d.BuildIndex();
        file = f;
      }
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "solve: no level to measure\n");
    return 1;
  }
  const LevelDesc level = ReadLevelDesc(file);
  std::printf("solve_level=%s\n", fs::path(file).lexically_relative(content).c_str());

  const RunSpeed run = TimeOneRun(level, content);
  if (run.seconds > 0) {
    std::printf("headless_frames=%lld\n", run.frames);
    std::printf("headless_realtime_multiple=%.1f\n", (run.frames / 60.0) / run.seconds);
  }
  std::printf("solve_boot_seconds=%.4f\n", TimeBoot(level, content));

  // A three-star win in the first round would end the search after a handful of shots: have
  // it play every candidate instead, up to the budget, and count what was simulated.
  SolveOptions o;
  o.contentDir = content;
  o.budget = 200;
  o.exhaustive = true;
  o.progressEvery = 0;
  const SolveResult r = Solve(level, o);
  std::printf("solve_shots=%d\n", r.shots);
  std::printf("solve_seconds=%.3f\n", r.seconds);
  std::printf("solve_shots_per_second=%.1f\n", r.seconds > 0 ? r.shots / r.seconds : 0.0);
  std::printf("solve_sim_frames_per_second=%.0f\n", r.seconds > 0 ? r.frames / r.seconds : 0.0);
  std::printf("solve_stars=%d\n", r.stars);
  return 0;
}
