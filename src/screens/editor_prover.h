#pragma once
// The editor's door to the solver, which lives above the screens (sim/): the app installs a
// function that starts a search for a level on a worker thread and hands back a job the editor
// watches each frame. Without one installed, Prove says so and changes nothing.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "level/level_description.h"
#include "platform/core/json.h"

namespace vellaby {

class Engine;

/// One ghost shot of a proof: where it was aimed and how hard.
struct GhostShot {
  float aim = 0;   // degrees, 0 to the right
  float pull = 0;  // BowManager.distance
};

/// A search in progress. The worker writes it; the frame thread reads it under the lock once
/// `done` is set.
struct ProofJob {
  std::atomic<bool> done{false};
  std::atomic<float> progress{0};  // 0 to 1, as the search's budget goes
  std::mutex mutex;
  bool won = false;
  int stars = 0;
  int shots = 0;       // in the winning script
  int simulated = 0;   // shots the search played
  Json script;         // the winning script's events
  std::vector<GhostShot> ghosts;
  std::string error;   // the level would not load
  /// The frame the level scene loaded at in the search's runs: the script's frames count from
  /// the boot, so a playback starts its events that much earlier.
  int levelStartFrame = 0;
};

using ProveLevel = std::function<std::shared_ptr<ProofJob>(const LevelDesc& level, const std::string& contentDir)>;

struct EditorProverDoor {
  ProveLevel prove;
  /// True in a headless run: the frame that starts a proof waits for it, so a script plays the
  /// same every time (a window never waits).
  bool waitForResult = false;
  static EditorProverDoor& Of(Engine& engine);
};

}  // namespace vellaby
