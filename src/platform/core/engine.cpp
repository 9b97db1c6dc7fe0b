#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/component_registry.h"
#include "platform/core/log.h"
#include "platform/core/run_arena.h"

namespace vellaby {
namespace {
// The engines of this thread, the current one last. An engine belongs to the thread that made
// it: two engines on two threads (the solver's workers) never see each other. A run kept in an
// arena has its own list, so the current engine comes back with a copy of the arena.
struct EngineStack {
  std::vector<Engine*> engines;
};
std::vector<Engine*>& Engines() { return RunLocal<EngineStack>().engines; }
}

Engine::Engine(EngineOptions options)
    : random_(options.seed),
      resources_(options.contentDir),
      registry_(std::make_unique<ComponentRegistry>()),
      screenWidth_(options.screenWidth),
      screenHeight_(options.screenHeight) {
  Engines().push_back(this);
  world_ = std::make_unique<World>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  // Hooks that run during teardown see this engine as current, even when a newer one on this
  // thread is alive: it goes to the back for its teardown, and the others keep their order.
  std::erase(Engines(), this);
  Engines().push_back(this);
  routines_.Clear();
  world_->DestroyAllNow();
  routines_.Clear();
  scenes_.reset();
  world_.reset();
  // Services go in the reverse of the order they were made, while this engine is still current.
  systems_.clear();
  for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it)
    for (auto s = services_.begin(); s != services_.end(); ++s)
      if (s->second.get() == *it) {
        services_.erase(s);
        break;
      }
  // Engines may go in any order: afterwards the newest of the others is current again.
  std::erase(Engines(), this);
}

Engine& Engine::Current() {
  auto& engines = Engines();
  assert(!engines.empty() && "no engine is running on this thread");
  return *engines.back();
}

Engine* Engine::TryCurrent() { return Engines().empty() ? nullptr : Engines().back(); }

void Engine::SetScreenSize(int w, int h) {
  screenWidth_ = std::max(1, w);
  screenHeight_ = std::max(1, h);
}

void Engine::AddSystem(EngineSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
    systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

void Engine::SetApplicationPaused(bool paused) {
  for (Component* c : world_->FindObjectsOfType<Component>()) {
    // An earlier handler may have destroyed this component, and one that throws must not keep the
    // rest from being told.
    Ref<Component> ref(c);
    try {
      if (ref) ref->OnApplicationPause(paused);
    } catch (const std::exception& e) {
      Log::Error("OnApplicationPause of {} threw: {}", c->TypeName(), e.what());
    }
  }
}

template <class F>
void Engine::ForEachSystem(F&& call) {
  // Systems may come and go during a phase; the phase serves those there when it began. The
  // snapshot's storage is kept between phases so a frame does not allocate.
  std::vector<EngineSystem*> snap = std::move(systemsSnapshot_);
  snap.assign(systems_.begin(), systems_.end());
  // A system removed during the phase is still called, so it must stay alive until the phase ends.
  for (auto* s : snap) call(*s);
  snap.clear();
  systemsSnapshot_ = std::move(snap);
}

void Engine::Frame(double realSeconds) {
  inFrame_ = true;
  clock_.BeginFrame(realSeconds);
  ForEachSystem([](EngineSystem& s) { s.ReadInput(); });
  mainThread_.Drain();
  ForEachSystem([](EngineSystem& s) { s.AfterInput(); });

  const int steps = clock_.TakeFixedSteps();
  for (int i = 0; i < steps; ++i) {
    clock_.SetInFixedStep(true);
    world_->RunFixedUpdate();
    ForEachSystem([this](EngineSystem& s) { s.FixedStep(clock_.fixedDeltaTime()); });
    clock_.SetInFixedStep(false);
  }

  world_->RunStart();
  world_->RunUpdate();
  routines_.Tick();
  ForEachSystem([](EngineSystem& s) { s.Animate(); });
  world_->RunLateUpdate();
  ForEachSystem([](EngineSystem& s) { s.Render(); });
  routines_.TickEndOfFrame();
  world_->FlushDestroyed();
  scenes_->EndOfFrame();
  ForEachSystem([](EngineSystem& s) { s.EndOfFrame(); });
  inFrame_ = false;
}

}  // namespace vellaby
