/*
 * Runs the engine one frame after another until the frame limit, a quit request or the stop
 * condition ends the run. Each pass settles the step, hands it to the engine, and with a window
 * picks the cursor and presents. Without a window the step is the fixed setting, whatever the real
 * time spent.
 */
#include "platform/app/runner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/app/window.h"
#include "platform/core/engine.h"
#include "platform/ui/event_system.h"

namespace vellaby {

long long RunFrames(Engine& engine, const RunSettings& settings, Window* window) {
  long long n = 0;
  uint64_t last = window ? SDL_GetPerformanceCounter() : 0;
  const double freq = window ? static_cast<double>(SDL_GetPerformanceFrequency()) : 1.0;
  while ((settings.frames < 0 || n < settings.frames) && !engine.quitRequested()) {
    double step = settings.headlessStep;
    if (window) {
      uint64_t now = SDL_GetPerformanceCounter();
      // With the default limit, a two second stall counts as 0.25 s.
      step = std::min(static_cast<double>(now - last) / freq, settings.maxWindowStep);
      // Almost nothing has passed since the counter was first read, so the first frame takes a
      // nominal 1/60 s.
      if (n == 0) step = 1.0 / 60.0;
      last = now;
    }
    if (settings.frameTimed) {
      using Clock = std::chrono::steady_clock;
      const Clock::time_point start = Clock::now();
      engine.Frame(step);
      settings.frameTimed(std::chrono::duration<double>(Clock::now() - start).count());
    } else {
      engine.Frame(step);
    }
    if (window) {
      // The game's cursor over the play field, the system arrow over the interface.
      if (auto* events = engine.FindService<EventSystem>()) window->ShowGameCursor(!events->hovered());
      window->Present();
    }
    ++n;
    // The frame is already counted here, so the one that stops the run is in the result.
    if (settings.stopWhen && settings.stopWhen()) break;
  }
  return n;
}

}  // namespace vellaby
