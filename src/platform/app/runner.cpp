#include "platform/app/runner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

#include "platform/app/window.h"
#include "platform/core/engine.h"
#include "platform/ui/event_system.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <exception>
#include <memory>

#include "platform/core/log.h"
#endif

namespace vellaby {

#ifdef __EMSCRIPTEN__
namespace {

// A page may not loop: the browser calls each frame (at the display's rate), and RunFrames
// returns to it after setting the loop up. So the loop's state lives here, on the heap, with a
// copy of the settings; whatever the frames use must outlive the call to RunFrames (the app keeps
// its run on the heap in a page).
struct PageLoop {
  Engine* engine;
  RunSettings settings;
  Window* window;
  long long n = 0;
  uint64_t last = 0;
  double freq = 1.0;
};

void PageFrame(void* arg) {
  auto* loop = static_cast<PageLoop*>(arg);
  const RunSettings& settings = loop->settings;
  Engine& engine = *loop->engine;
  if ((settings.frames >= 0 && loop->n >= settings.frames) || engine.quitRequested()) {
    emscripten_cancel_main_loop();
    return;
  }
  uint64_t now = SDL_GetPerformanceCounter();
  double step = std::min(static_cast<double>(now - loop->last) / loop->freq, settings.maxWindowStep);
  if (loop->n == 0) {
    step = 1.0 / 60.0;
    EM_ASM({ performance.mark('vellaby:first-frame'); });
  }
  loop->last = now;
  try {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    engine.Frame(step);
    if (settings.frameTimed) settings.frameTimed(std::chrono::duration<double>(Clock::now() - start).count());
    if (loop->window) {
      if (auto* events = engine.FindService<EventSystem>()) loop->window->ShowGameCursor(!events->hovered());
      loop->window->Present();
    }
  } catch (const std::exception& e) {
    // Nothing above this frame to catch it: the game stops here, as the desktop's would.
    Log::Error("the game stopped: {}", e.what());
    emscripten_cancel_main_loop();
    EM_ASM({ if (Module.vellabyStopped) Module.vellabyStopped(); });
    return;
  }
  ++loop->n;
  if (settings.stopWhen && settings.stopWhen()) emscripten_cancel_main_loop();
}

}  // namespace
#endif

long long RunFrames(Engine& engine, const RunSettings& settings, Window* window) {
#ifdef __EMSCRIPTEN__
  if (window) {
    auto* loop = new PageLoop{&engine, settings, window};
    loop->last = SDL_GetPerformanceCounter();
    loop->freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // Does not return: the browser's frames go on once this call is unwound.
    emscripten_set_main_loop_arg(PageFrame, loop, 0, 1);
  }
#endif
  long long n = 0;
  uint64_t last = window ? SDL_GetPerformanceCounter() : 0;
  const double freq = window ? static_cast<double>(SDL_GetPerformanceFrequency()) : 1.0;
  while ((settings.frames < 0 || n < settings.frames) && !engine.quitRequested()) {
    double step = settings.headlessStep;
    if (window) {
      uint64_t now = SDL_GetPerformanceCounter();
      step = std::min(static_cast<double>(now - last) / freq, settings.maxWindowStep);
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
    if (settings.stopWhen && settings.stopWhen()) break;
  }
  return n;
}

}  // namespace vellaby
