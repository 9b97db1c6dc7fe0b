#pragma once
// The Engine ties the core together for one run: the world of objects, the clock, routines,
// scenes, the main-thread queue, the random source, the content files and the preference store
// it was handed; and it runs one frame in the fixed order every component relies on:
//
//   input -> main-thread queue -> systems' pointer events -> fixed steps (FixedUpdate, systems' physics step and contacts)
//   -> Start -> Update -> routines -> systems' animators and tweens -> LateUpdate -> render
//   -> end of frame (end-of-frame waits, destruction, scene changes)
//
// One Engine is current on a thread at a time (the app's, a test fixture's, a solver worker's):
// the newest live one made on that thread. The static helpers below (Time, Destroy,
// Instantiate, FindObjectOfType...) act on it. An engine, its objects and its handles belong to
// the thread that made it; engines on other threads share nothing with it.

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/main_thread.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"

namespace vellaby {

class PrefStore;
class ComponentRegistry;

/// A part of the platform that takes part in the frame (physics, animation, rendering...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// First in a frame: the input devices and scripts are read here (the input layer's system).
  virtual void ReadInput() {}
  /// After this frame's input and the main-thread queue, before the fixed steps: widgets take
  /// the pointer here, so gameplay's Update already knows what the pointer is over.
  virtual void AfterInput() {}
  /// One fixed step of `dt` seconds, after the components' FixedUpdate.
  virtual void FixedStep(float /*dt*/) {}
  /// After routines, before LateUpdate: animators and tweens.
  virtual void Animate() {}
  /// After LateUpdate.
  virtual void Render() {}
  /// After destruction and scene changes.
  virtual void EndOfFrame() {}
};

struct EngineOptions {
  std::string contentDir = "content";
  uint64_t seed = 1;
  int screenWidth = 1920;
  int screenHeight = 1080;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The current engine; asserts that there is one.
  static Engine& Current();
  static Engine* TryCurrent();

  Clock& clock() { return clock_; }
  World& world() { return *world_; }
  RoutineScheduler& routines() { return routines_; }
  SceneManager& scenes() { return *scenes_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  Random& random() { return random_; }
  Resources& resources() { return resources_; }
  ComponentRegistry& registry() { return *registry_; }

  /// The player's preference store the app (or a test) handed over, not owned; null until then.
  /// The core only keeps it: PrefStore::Of(engine) reads it, or one in memory when none was set.
  PrefStore* handedPrefs() const { return prefs_; }
  void SetPrefs(PrefStore* prefs) { prefs_ = prefs; }
  bool hasPrefs() const { return prefs_ != nullptr; }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int w, int h);

  /// A per-engine service (the physics world, the renderer, the tween runner...): made on first
  /// use as T(Engine&), destroyed with the engine after every object is gone. A service that
  /// takes part in frames calls AddSystem(this) in its constructor.
  template <class T>
  T& Service() {
    auto it = services_.find(std::type_index(typeid(T)));
    if (it != services_.end()) return *static_cast<T*>(it->second.get());
    auto made = std::make_unique<T>(*this);
    T& ref = *made;
    services_.emplace(std::type_index(typeid(T)), std::move(made));
    serviceOrder_.push_back(&ref);
    return ref;
  }
  template <class T>
  T* FindService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  /// Systems are not owned and take part in frames in the order they were added.
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);

  /// Runs one frame that took `realSeconds` of real time.
  void Frame(double realSeconds);
  /// Tells every active component that the application was paused or resumed.
  void SetApplicationPaused(bool paused);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// True while Frame() runs.
  bool inFrame() const { return inFrame_; }

 private:
  template <class F>
  void ForEachSystem(F&& call);

  Clock clock_;
  RoutineScheduler routines_{clock_};
  MainThreadQueue mainThread_;
  Random random_;
  Resources resources_;
  std::unique_ptr<ComponentRegistry> registry_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<EngineSystem*> systems_;
  std::vector<EngineSystem*> systemsSnapshot_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> services_;
  std::vector<EngineSystem*> serviceOrder_;  // made first, destroyed last
  PrefStore* prefs_ = nullptr;
  int screenWidth_, screenHeight_;
  bool quitRequested_ = false;
  bool inFrame_ = false;
};

/// Game-facing clock of the current engine.
struct Time {
  static float deltaTime() { return Engine::Current().clock().deltaTime(); }
  static float unscaledDeltaTime() { return Engine::Current().clock().unscaledDeltaTime(); }
  static double time() { return Engine::Current().clock().time(); }
  static double unscaledTime() { return Engine::Current().clock().unscaledTime(); }
  static float timeScale() { return Engine::Current().clock().timeScale(); }
  static void SetTimeScale(float s) { Engine::Current().clock().SetTimeScale(s); }
  static float fixedDeltaTime() { return Engine::Current().clock().fixedDeltaTime(); }
  static uint64_t frameCount() { return Engine::Current().clock().frameCount(); }
};

// --- object helpers on the current engine ---
inline GameObject* CreateObject(std::string name, GameObject* parent = nullptr) {
  return Engine::Current().world().Create(std::move(name), parent);
}
inline void Destroy(GameObject* obj) { if (obj) obj->world().Destroy(obj); }
inline void Destroy(Component* c) { if (c && c->gameObject()) c->gameObject()->world().Destroy(c); }
inline void DontDestroyOnLoad(GameObject* obj) { if (obj) obj->world().DontDestroyOnLoad(obj); }
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Current().world().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Engine::Current().world().FindObjectsOfType<T>(includeInactive);
}

}  // namespace vellaby
