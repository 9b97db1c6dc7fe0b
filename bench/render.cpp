// Drawing cost of a level-sized frame offscreen in software at 1280x720: about 150 world sprites,
// turned and blended, under a HUD, against an empty frame (clear and present).
//
// Prints render_ratio= (a frame / an empty frame) and frame_ms_software=.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <map>
#include <memory>
#include <string>

#include "app/components.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sdl_backend.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace vellaby {
namespace {

struct Scene {
  std::unique_ptr<Engine> engine;
  SdlBackend* backend = nullptr;
};

GameObject* Rect(GameObject* parent, const char* name, Vec2 amin, Vec2 amax, Vec2 pos, Vec2 size) {
  GameObject* o = CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetAnchors(amin, amax);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return o;
}

Scene Make(bool withContent) {
  EngineOptions o;
  o.contentDir = VELLABY_SOURCE_CONTENT;
  o.screenWidth = 1280;
  o.screenHeight = 720;
  Scene s;
  s.engine = std::make_unique<Engine>(o);
  RegisterComponents(s.engine->registry());
  std::string error;
  auto b = SdlBackend::Offscreen(1280, 720, &error);
  if (!b) {
    fmt::print(stderr, "render bench: {}\n", error);
    std::exit(1);
  }
  s.backend = b.get();
  s.engine->Service<Renderer>().SetBackend(std::move(b));
  if (!withContent) return s;

  CreateObject("Camera")->AddComponent<Camera>()->orthographicSize = 5.4f;
  const char* sprites[] = {"sprites/gallery/hero.svg", "sprites/gallery/rope.svg",
                           "sprites/gallery/arrow.svg", "sprites/gallery/bird.svg",
                           "sprites/gallery/cloud.svg", "sprites/ui/star.svg"};
  Random& rnd = s.engine->random();
  for (int i = 0; i < 150; ++i) {
    GameObject* g = CreateObject("Sprite");
    g->transform().SetLocalPosition({rnd.Range(-9.0f, 9.0f), rnd.Range(-5.0f, 5.0f), 0});
    g->transform().SetLocalEulerAngles({0, 0, rnd.Range(0.0f, 360.0f)});
    float k = rnd.Range(0.4f, 1.0f);
    g->transform().SetLocalScale({i % 7 == 0 ? -k : k, k, 1});
    auto* r = g->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::Load(sprites[i % 6]);
    r->sortingOrder = i % 5;
    r->color = {1, 1, 1, rnd.Range(0.6f, 1.0f)};
  }
  // The HUD: coins, arrows, the time bar.
  GameObject* canvas = CreateObject("HUD");
  canvas->AddComponent<Canvas>();
  GameObject* bar = Rect(canvas, "Bar", {0.5f, 1}, {0.5f, 1}, {0, -60}, {600, 44});
  bar->AddComponent<Image>()->sprite = Sprite::Load("sprites/ui/bar_back.svg");
  GameObject* fill = Rect(bar, "Fill", {0, 0}, {1, 1}, {}, {});
  auto* fi = fill->AddComponent<Image>();
  fi->sprite = Sprite::Load("sprites/ui/bar_fill.svg");
  fi->type = Image::Type::Filled;
  fi->SetFillAmount(0.6f);
  for (int i = 0; i < 2; ++i) {
    GameObject* icon = Rect(canvas, "Icon", {0, 1}, {0, 1}, {80.0f + 260 * i, -60}, {64, 64});
    icon->AddComponent<Image>()->sprite = Sprite::Load("sprites/ui/star.svg");
    GameObject* label = Rect(canvas, "Count", {0, 1}, {0, 1}, {200.0f + 260 * i, -60}, {160, 60});
    auto* t = label->AddComponent<Text>();
    t->SetText(i == 0 ? "1250" : "x 7");
    t->fontSize = 44;
    t->alignment = TextAnchor::MiddleLeft;
  }
  GameObject* pause = Rect(canvas, "Pause", {1, 1}, {1, 1}, {-80, -60}, {90, 90});
  pause->AddComponent<Image>()->sprite = Sprite::Load("sprites/ui/round_box.svg");
  s.engine->Frame(1.0 / 60);  // rasterise and lay out once
  return s;
}

void EmptyFrame(benchmark::State& state) {
  Scene s = Make(false);
  for (auto _ : state) {
    s.backend->BeginFrame(1280, 720, {0, 0, 0, 1});
    SDL_RenderPresent(s.backend->sdlRenderer());
  }
}

void LevelFrame(benchmark::State& state) {
  Scene s = Make(true);
  Renderer& r = s.engine->Service<Renderer>();
  for (auto _ : state) {
    r.LayoutLayers();
    r.DrawFrame();
    SDL_RenderPresent(s.backend->sdlRenderer());
  }
  state.counters["sprites"] = r.spritesDrawn();
}

BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelFrame)->Unit(benchmark::kMillisecond);

/// Keeps each benchmark's time per iteration for the figures printed at the end.
class Keep : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.iterations > 0)
        ms[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations) * 1e3;
  }
  std::map<std::string, double> ms;
};

}  // namespace
}  // namespace vellaby

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vellaby::Keep keep;
  benchmark::RunSpecifiedBenchmarks(&keep);
  double empty = keep.ms["EmptyFrame"], frame = keep.ms["LevelFrame"];
  if (empty > 0 && frame > 0) {
    fmt::print("render_ratio={:.2f}\n", frame / empty);
    fmt::print("frame_ms_software={:.3f}\n", frame);
  }
  benchmark::Shutdown();
  return 0;
}
