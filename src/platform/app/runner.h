#pragma once
// The frame loop: headless with a fixed frame step, or paced by the window.

#include <cstdint>
#include <functional>

namespace vellaby {

class Engine;
class Window;

struct RunSettings {
  /// Frames to run; negative runs until the engine is asked to quit.
  long long frames = -1;
  /// Real seconds per headless frame.
  double headlessStep = 1.0 / 60.0;
  /// Longest real step a windowed frame counts (a debugger pause is not a leap in time).
  double maxWindowStep = 0.25;
  /// Checked after every frame; true stops the run.
  std::function<bool()> stopWhen;
  /// When set, told after every frame the real seconds its work took (not the present).
  std::function<void(double)> frameTimed;
};

/// Runs frames; with a window, paces them by real time and presents each. Returns frames run.
long long RunFrames(Engine& engine, const RunSettings& settings, Window* window);

}  // namespace vellaby
