#pragma once
// Hints: how level play asks for the best next shot from where the level stands. The search
// plays the level over in memory, which only the game put together can do, so the app installs
// a door here; level code never includes the search. The door also opens the out-of-coins dialog
// and reads the text tables, which live above level play too.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/math.h"

namespace vellaby {

/// Where a level stands, as the search needs it to stand there too.
struct HintRequest {
  int buildIndex = 0;
  /// What the level was fed since its scene started, frames counted from its first frame, in
  /// the form of an input script's events.
  Json events = Json::array();
  /// The step of each of the level's frames, in seconds.
  std::vector<double> steps;
  /// The fixed-step accumulator at the level's first frame.
  double phase = 0;
  bool tutorialPassed = false;
  std::string saveText;
};

/// A shot of the answer: pressed at `frame` (of the level, as the request counts them), aimed
/// at `aim` degrees and pulled to `pull`, and where its arrow flies.
struct HintShot {
  int frame = 0;
  float aim = 0;
  float pull = 0;
  std::vector<Vec2> path;
};

struct HintAnswer {
  bool found = false;  // a win from where the level stood
  std::vector<HintShot> plan;
  std::string error;   // why the search could not run, when it could not
};

/// One search under way: `done` turns true once `answer` is written, on whichever thread.
struct HintJob {
  std::atomic<bool> done{false};
  HintAnswer answer;
};

struct HintDoor {
  /// Starts a search; the answer arrives in the job (at once where the finder runs in the frame).
  std::function<std::shared_ptr<HintJob>(const HintRequest&)> search;
  std::function<void()> showOutOfCoins;
  std::function<std::string(const std::string& key, const std::string& fallback)> text;
};

struct Hints {
  /// Installs the door for the current engine.
  static void Install(HintDoor door);
  static bool Installed();
  /// A job that is done at once, with nothing found, when no finder is installed.
  static std::shared_ptr<HintJob> Search(const HintRequest& request);
  static void ShowOutOfCoins();
  /// The text of `key` in the player's language, or `fallback`.
  static std::string Text(const std::string& key, const std::string& fallback);
};

}  // namespace vellaby
