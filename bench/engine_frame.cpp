// A frame of a busy scene: 500 objects with 3 components each, per-frame updates, named
// messages and 20 running routines. Prints engine_us_per_frame=... (microseconds per frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

// Builds a scene of 500 objects and times whole engine frames over it, once under the benchmark
// library and once with a plain clock for the printed figure. From object 20 on, each Pinger sends
// "Damage" to the object created just before it, whose Health listens for it. The first 20 objects
// run a Blinker routine instead, so every object carries three components.
struct Mover : Component {
  VELLABY_COMPONENT(Mover)
 public:
  float speed = 1;
  void Update() override {
    Vec3 p = transform().localPosition();
    p.x += speed * Time::deltaTime();
    // Objects placed at x above 10, up to 19, wrap on their first update.
    if (p.x > 10) p.x = -10;
    transform().SetLocalPosition(p);
  }
};

struct Pinger : Component {
  VELLABY_COMPONENT(Pinger)
 public:
  Ref<GameObject> target;
  void Update() override {
    if (auto* t = target.Get()) SendMessage(t, "Damage", 1.0f);
  }
};

struct Health : Component {
  VELLABY_COMPONENT(Health)
 public:
  // Floats near 1e9 lie 64 apart, so taking off 1 rounds back to the same value.
  float life = 1e9f;
  Health() { Listen("Damage", [this](const MessageArg& a) { life -= ArgFloat(a); }); }
  void FixedUpdate() override { life += 0.001f; }
};

struct Blinker : Component {
  VELLABY_COMPONENT(Blinker)
 public:
  int blinks = 0;
  void Start() override { StartRoutine(Blink()); }
  Routine Blink() {
    // Never returns, so the 20 routines stay running for the count PrintFigure prints.
    for (;;) {
      co_await WaitSeconds(0.05f);
      ++blinks;
      co_await NextFrame();
    }
  }
};

struct Scene500 {
  Engine engine;
  Scene500() {
    GameObject* prev = nullptr;
    for (int i = 0; i < 500; ++i) {
      GameObject* o = engine.world().Create("obj" + std::to_string(i));
      o->transform().SetLocalPosition({static_cast<float>(i % 20), static_cast<float>(i / 20), 0});
      o->AddComponent<Mover>()->speed = 0.5f + static_cast<float>(i % 7);
      o->AddComponent<Health>();
      // The first Pinger is on object 20 and targets object 19, so prev is never null here.
      if (i < 20) o->AddComponent<Blinker>();
      else o->AddComponent<Pinger>()->target = prev;
      prev = o;
    }
    engine.Frame(1.0 / 60.0);  // everyone has started
  }
};

void BM_EngineFrame(benchmark::State& state) {
  Scene500 scene;
  // The scene is built once, outside the timed loop, and its state carries over between
  // iterations.
  for (auto _ : state) scene.engine.Frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void PrintFigure() {
  Scene500 scene;
  const int frames = 600;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) scene.engine.Frame(1.0 / 60.0);
  auto t1 = std::chrono::steady_clock::now();
  // Mean over 600 frames, ten simulated seconds.
  double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
  std::printf("engine_us_per_frame=%.2f\n", us);
  std::printf("engine_routines_running=%zu\n", scene.engine.routines().Count());
}

}  // namespace
}  // namespace vellaby

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  vellaby::PrintFigure();
  return 0;
}
