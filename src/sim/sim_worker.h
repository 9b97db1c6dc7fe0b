#pragma once
// SimWorker: where one worker of a search plays its runs. Each run of a search is the boot, the
// script so far and a new shot; the runs of a round share all but the shot. So a worker keeps
// its runs in an arena of its own (platform/core/run_arena.h) and keeps copies of it at the
// moments its runs reached (the end of the opening, the press of each new shot): a run starts
// from the latest kept moment whose script so far is its own, plays on to its new shot's press
// (keeping that moment too, for the next run of the round), then plays the shot. A run that goes
// on from a copy ends exactly as the same script played straight through from the boot.
//
// A copy of an arena holds the arena's own addresses, so each worker keeps its own: the workers
// of a search boot side by side, once each, and not once per shot.
//
// Where the build has no arenas (under a sanitizer), or when asked, a worker boots a run per
// shot and replays the script from its first frame, as the search did before.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/run_arena.h"
#include "sim/level_sim.h"

namespace vellaby {

class LevelBoot;

class SimWorker {
 public:
  /// `snapshots` false, or a build without arenas, or no arena free: boot per run.
  SimWorker(const LevelBoot& boot, bool snapshots);
  ~SimWorker();
  SimWorker(const SimWorker&) = delete;
  SimWorker& operator=(const SimWorker&) = delete;

  /// Plays `script` (a whole script, frames from the start of the run; events before the boot's
  /// pause are the boot's own) until the level is won or lost or `lastFrame`, keeping the
  /// arrows' closest pass to a rope from `trackFrom` on. `forkAt` is the frame from which this
  /// run differs from the others of its round (its new shot's press): the moment kept.
  /// `inspect`, when given, reads the run as it ends; what it makes is made outside the arena,
  /// so it outlives the run.
  LevelOutcome Play(const Json& script, int forkAt, int lastFrame, int trackFrom = -1,
                    const std::function<void(LevelSim&)>& inspect = {});

  /// Whether runs start from kept moments (false: a boot and a replay per run).
  bool snapshots() const { return arena_ != nullptr; }
  struct Counts {
    int boots = 0;      // runs started from nothing
    int restores = 0;   // runs started from a kept moment
    int kept = 0;       // moments kept
    size_t imageBytes = 0;  // the largest moment kept
  };
  const Counts& counts() const { return counts_; }

  /// Runs `f` inside the run that the last Play left (for tests: a state dump of it). Null
  /// without snapshots: that run is gone.
  LevelSim* last() { return live_; }
  template <class F>
  auto InLast(F f) {
    RunArena::Active in(*arena_);
    return f(*live_);
  }

 private:
  struct Moment {
    int frame = 0;
    Json line;  // the script's events from the boot's pause up to `frame`
    RunArena::Image image;
    LevelSim* sim = nullptr;
    uint64_t lastUse = 0;
  };
  const LevelBoot& boot_;
  std::unique_ptr<RunArena> arena_;
  LevelSim* live_ = nullptr;  // the run in the arena now, made inside it
  std::vector<Moment> moments_;
  uint64_t uses_ = 0;
  Counts counts_;

  void Boot();
  void Keep(const Json& events);
  static Json LineOf(const Json& events, int from, int to);
};

}  // namespace vellaby
