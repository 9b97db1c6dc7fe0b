#pragma once
// The search behind vellaby-solve (see main.cpp for how it goes about it).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "level/level_description.h"
#include "sim/level_sim.h"

namespace vellaby {

struct SolveOptions {
  std::string contentDir;
  // Shots simulated, at most. The levels that need a setup shot, or a helper, a teleport and a
  // crow together, find their three-star win only after some two thousand to three thousand.
  int budget = 3000;
  int workers = 4;         // simulations at once
  int progressEvery = 25;  // a line on stderr per this many shots; 0 for none
  /// Plays every candidate of every round and every ordering, even after a three-star win
  /// (for measuring the search, not for solving).
  bool exhaustive = false;
  /// When the shot found has a window of aims narrower than this (degrees), try the other clean
  /// shots of the round, now and a little later, and keep the widest; 0 keeps the first found.
  float minWindow = 3.5f;
  /// The events before the first shot (a level whose first run opens a book closes it with the
  /// back key, not the tutorial's tap); null for the tutorial's tap at kTutorialTapFrame.
  Json opening;
  /// Shots the search starts from, as they stand (the first shots of a committed win).
  std::vector<Shot> prefix;
  /// How each run starts (a player's save, the steps of a player's frames); a fresh player's
  /// fixed-step run when empty. The search counts from what stands at the first shot frame.
  RunStart start;
  /// Rounds of waiting for the ropes to swing (40 frames each) before a search gives a shot up.
  int maxWaits = 3;
  /// Each worker's runs go on from copies of a run kept at the moments the search pauses at
  /// (sim/sim_worker.h); false boots and replays every shot from the first frame. Either way
  /// the search tries the same shots and finds the same.
  bool snapshots = true;
  /// A player's pace: each shot pressed at least this many frames after the one before it, and
  /// the first this long after the first frame a shot may press at (0: as soon as the bow is up).
  /// The committed win scripts are searched at one shot every three seconds, so a player who
  /// takes that long over each shot can still earn what the script earns.
  int paceFrames = 0;
  /// When set (from any thread), the search plays no more simulations and ends as soon as it
  /// can, its result not to be trusted: the game ending while a level is proven in the
  /// background. Not owned; it outlives the search.
  const std::atomic<bool>* stop = nullptr;
};

/// The frames of one shot every three seconds at the game's fixed step.
inline constexpr int kPlayerPaceFrames = 180;

/// The first frame a shot may press at after `opening` (see SolveOptions::opening).
int FirstShotFrame(const Json& opening);
/// The frame a search pauses at: the first shot frame, or the first kept shot's press if earlier.
int FirstShotFrame(const Json& opening, const std::vector<Shot>& prefix);

struct SolveResult {
  bool won = false;
  int stars = 0;
  float timeLeft = 0;
  std::vector<Shot> plan;
  int shots = 0;        // simulated
  long long frames = 0; // simulated, over every copy
  double seconds = 0;   // wall time of the search
  int bestRescued = 0;
};

/// Searches shot sequences for `level`. Throws ContentError when the level does not load.
SolveResult Solve(const LevelDesc& level, const SolveOptions& options);

/// How far each shot of `plan` can turn and still do what it does in the plan (cut as many, hurt
/// no more, leave the archer where it left it): the window of aims around the shot's, in
/// degrees, found by playing turns of `step` up to `reach` either way.
struct ShotWindow {
  float below = 0, above = 0;  // degrees the aim can go down, up
  float Width() const { return below + above; }
};
std::vector<ShotWindow> ShotWindows(const LevelDesc& level, const SolveOptions& options,
                                    const std::vector<Shot>& plan, float step = 0.25f, float reach = 8);

/// `plan` with each shot turned to the middle of its window of aims (found by turns of 0.25° up
/// to `reach` either way), shot by shot, each measured after the ones before it as turned; the
/// windows measured again around the turned aims, and how the whole plan ends.
struct CentredPlan {
  std::vector<Shot> plan;
  std::vector<ShotWindow> windows;
  LevelOutcome outcome;
};
CentredPlan CentreShots(const LevelDesc& level, const SolveOptions& options, std::vector<Shot> plan,
                        float reach = 8);

class SimWorker;

/// How a search's simulations start: the level booted and played to the frame the search pauses
/// at, the tutorial closed. What every boot would otherwise redo (compiling the level, reading
/// the build list, the temporary folder of a level of its own, the sound files' lengths) is done
/// once here, and `Start` may then be called from any thread, each call a run of its own on
/// that thread. The search's workers play through `Worker(i)`, which keeps copies of runs.
class LevelBoot {
 public:
  /// The build list is the content's when the level's scene is the one its description compiles
  /// to; otherwise a temporary one with the compiled scene at the level's index, kept until the
  /// boot is destroyed. Throws ContentError.
  LevelBoot(const LevelDesc& level, const std::string& contentDir, const Json& opening = Json(),
            int pauseAt = -1, const RunStart& start = {}, bool snapshots = true);
  ~LevelBoot();
  LevelBoot(const LevelBoot&) = delete;
  LevelBoot& operator=(const LevelBoot&) = delete;

  /// A new run, paused at pauseAt() (the first shot frame after the opening when not given).
  std::unique_ptr<LevelSim> Start() const;
  int pauseAt() const { return pauseAt_; }
  /// Worker `i`'s place, made on first ask and kept while the boot lives. One thread at a time
  /// plays in a worker.
  SimWorker& Worker(int i) const;
  /// A search's stop (SolveOptions::stop): once set, the boot's runs are no longer played.
  const std::atomic<bool>* stop = nullptr;

 private:
  friend class SimWorker;
  std::string contentDir_;
  int buildIndex_ = 0;
  std::string buildList_;  // empty for the content's
  std::string tempDir_;
  Json script_;
  int pauseAt_ = 0;
  RunStart start_;
  mutable SoundLengths sounds_;
  bool snapshots_ = true;
  mutable std::mutex workersMutex_;
  mutable std::vector<std::unique_ptr<SimWorker>> workers_;
};

}  // namespace vellaby
