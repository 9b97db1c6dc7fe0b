// Drawing cost of a real level against its physical floor: the busiest shipped level, a second
// into play, drawn by the game's renderer (its render phase: layout, world sprites by sorting
// order, the HUD's images and texts) and by a plain loop of the SDL calls that make the same
// picture (the same textures, rectangles, turns, flips and tints, recorded from the renderer
// once). Both present every frame. Rounds alternate between the two so a busy machine slows
// both alike; the figure is the median of the rounds' ratios.
//
// Measured in the renderer the game's window really uses (SDL's OpenGL renderer, which is
// Mesa's software rasteriser under Xvfb; needs a display, scripts/bench gives it one) and in
// SDL's software renderer on an offscreen picture, both at 1280x720.
//
// Prints render_vs_raw_sdl_<renderer>=, render_ms_<renderer>= and raw_sdl_ms_<renderer>=
// (milliseconds per frame) and draws_<renderer>= (SDL draw calls a frame).

#include <SDL.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "busiest_level.h"
#include "sim/components.h"
#include "level/level_state.h"
#include "platform/app/window.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_backend.h"
#include "screens/loading_scene.h"

namespace vellaby {
namespace {

using SteadyClock = std::chrono::steady_clock;

const int kLevelScene = BusiestLevelScene();
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kRounds = 15;
constexpr int kFramesPerRound = 20;

/// The level a second into play, headless; drawing is switched on afterwards.
std::unique_ptr<Engine> BootLevel() {
  EngineOptions o;
  o.contentDir = VELLABY_SOURCE_CONTENT;
  o.screenWidth = kWidth;
  o.screenHeight = kHeight;
  auto engine = std::make_unique<Engine>(o);
  RegisterComponents(engine->registry());
  engine->scenes().LoadBuildList("build.json");
  LoadingScene::SetTargetScene(*engine, kLevelScene);
  engine->scenes().AddSceneLoaded([](const Scene& s, LoadSceneMode) {
    if (s.buildIndex == kLevelScene) LevelState::PlayLevelScene(kLevelScene);
  });
  engine->scenes().LoadSceneNow(0);
  for (int i = 0; i < 600; ++i) {
    engine->Frame(1.0 / 60);
    const Scene* s = engine->scenes().GetActiveScene();
    if (s && s->buildIndex == kLevelScene) break;
  }
  for (int i = 0; i < 60; ++i) engine->Frame(1.0 / 60);
  const Scene* s = engine->scenes().GetActiveScene();
  if (!s || s->buildIndex != kLevelScene) {
    fmt::print(stderr, "render bench: the boot did not reach the level\n");
    std::exit(1);
  }
  return engine;
}

void Replay(SDL_Renderer* r, const std::vector<SdlCall>& calls) {
  for (const SdlCall& c : calls) {
    switch (c.kind) {
      case SdlCall::Kind::Clear:
        SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderClear(r);
        break;
      case SdlCall::Kind::Clip:
        SDL_RenderSetClipRect(r, &c.rect);
        break;
      case SdlCall::Kind::NoClip:
        SDL_RenderSetClipRect(r, nullptr);
        break;
      case SdlCall::Kind::Fill:
        SDL_SetRenderDrawBlendMode(r, c.blend);
        SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(r, &c.dst);
        break;
      case SdlCall::Kind::Copy:
        SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.texture, c.color.a);
        SDL_RenderCopyExF(r, c.texture, &c.rect, &c.dst, c.angle, nullptr, c.flip);
        break;
    }
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

/// Measures one renderer; `backend` is already the engine's.
void Measure(Engine& engine, SdlBackend& backend, const std::string& name) {
  Renderer& renderer = engine.Service<Renderer>();
  SDL_Renderer* sdl = backend.sdlRenderer();
  // Everything the frame draws is rasterised and every text set, as a running level has them.
  renderer.Preload(engine.scenes().GetActiveScene()->path);
  for (int i = 0; i < 3; ++i) {
    renderer.FinishPreloads();
    renderer.Render();
    SDL_RenderPresent(sdl);
  }
  std::vector<SdlCall> calls;
  backend.RecordCalls(&calls);
  renderer.Render();
  backend.RecordCalls(nullptr);
  SDL_RenderPresent(sdl);
  int draws = 0;
  for (const SdlCall& c : calls)
    draws += c.kind == SdlCall::Kind::Copy || c.kind == SdlCall::Kind::Fill;

  auto time = [&](auto&& frame) {
    auto start = SteadyClock::now();
    for (int i = 0; i < kFramesPerRound; ++i) {
      frame();
      SDL_RenderPresent(sdl);
    }
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count() /
           kFramesPerRound;
  };
  std::vector<double> ratios, ours, raw;
  for (int round = 0; round < kRounds; ++round) {
    // Which goes first alternates, so neither always follows the other's flush.
    double a, b;
    if (round % 2 == 0) {
      a = time([&] { renderer.Render(); });
      b = time([&] { Replay(sdl, calls); });
    } else {
      b = time([&] { Replay(sdl, calls); });
      a = time([&] { renderer.Render(); });
    }
    ours.push_back(a);
    raw.push_back(b);
    ratios.push_back(a / b);
  }
  fmt::print("render_vs_raw_sdl_{}={:.3f}\n", name, Median(ratios));
  fmt::print("render_ms_{}={:.3f}\nraw_sdl_ms_{}={:.3f}\ndraws_{}={}\n", name, Median(ours), name,
             Median(raw), name, draws);
}

}  // namespace
}  // namespace vellaby

int main() {
  using namespace vellaby;
  Log::SetStderrLevel(LogLevel::Warning);
  std::unique_ptr<Engine> engine = BootLevel();

  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    // The game's own window, unpaced: vsync would round both loops up to the display's period.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    std::string error;
    std::unique_ptr<Window> window = Window::Open("Vellaby render bench", kWidth, kHeight, &error);
    if (!window) {
      fmt::print(stderr, "render bench: {}\n", error);
      return 1;
    }
    int w = kWidth, h = kHeight;
    window->DrawableSize(w, h);
    engine->SetScreenSize(w, h);
    SDL_RendererInfo info;
    SDL_GetRendererInfo(window->sdlRenderer(), &info);
    auto backend = std::make_unique<SdlBackend>(window->sdlRenderer());
    SdlBackend& b = *backend;
    engine->Service<Renderer>().SetBackend(std::move(backend));
    Measure(*engine, b, info.name);
    engine->Service<Renderer>().SetBackend(nullptr);
  } else {
    fmt::print(stderr,
               "render bench: no display, so no window renderer figures (run it under xvfb-run)\n");
  }

  engine->SetScreenSize(kWidth, kHeight);
  std::string error;
  auto offscreen = SdlBackend::Offscreen(kWidth, kHeight, &error);
  if (!offscreen) {
    fmt::print(stderr, "render bench: {}\n", error);
    return 1;
  }
  SdlBackend& b = *offscreen;
  engine->Service<Renderer>().SetBackend(std::move(offscreen));
  Measure(*engine, b, "software");
  engine->Service<Renderer>().SetBackend(nullptr);
  return 0;
}
