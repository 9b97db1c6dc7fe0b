#pragma once
// The World owns every scene object, runs the component hooks of each frame phase and carries
// out deferred destruction at the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace vellaby {

class Engine;

/// Scene id of objects that survive single scene loads.
inline constexpr int kPersistentSceneId = -1;

class World {
 public:
  explicit World(Engine& engine);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Engine& engine() const { return engine_; }

  /// A new active object in the scene new objects go to (the active scene), or under `parent`.
  GameObject* Create(std::string name, GameObject* parent = nullptr);
  /// Marks the object and its children; they go at the end of the frame.
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  /// Moves the object's root into the persistent scene, so it survives single loads.
  void DontDestroyOnLoad(GameObject* obj);
  /// Makes the object's root a root of scene `sceneId` (a copy made ahead joining the scene it
  /// is used in, so that scene's unload takes it).
  void MoveToScene(GameObject* obj, int sceneId);

  int newObjectSceneId() const { return newObjectSceneId_; }
  void SetNewObjectSceneId(int id) { newObjectSceneId_ = id; }

  /// Components of type T on active objects (or all, with `includeInactive`), in creation order.
  /// Whatever is marked for destruction is left out, though it is there until the frame ends.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_) {
      if (c->IsDestroying()) continue;
      if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
      if (auto* t = c->template As<T>()) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_) {
      if (c->IsDestroying()) continue;
      if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
      if (auto* t = c->template As<T>()) return t;
    }
    return nullptr;
  }
  /// The first active object with this name.
  GameObject* Find(std::string_view name) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  std::vector<GameObject*> Roots(int sceneId) const;
  size_t objectCount() const { return objects_.size(); }

  // --- frame phases, called by the Engine ---
  void RunFixedUpdate();
  void RunStart();
  void RunUpdate();
  void RunLateUpdate();
  /// Destroys what was marked, including what OnDestroy handlers mark in turn.
  void FlushDestroyed();
  /// Destroys every object of a scene now (single loads, at the end of the frame).
  void DestroyScene(int sceneId);
  void DestroyAllNow();
  /// Removes a tree that never woke, at once and without hooks (a build that failed).
  void DiscardNow(GameObject* root);

  // --- object building (scene files, copies) ---
  /// Objects made while building stay asleep until Wake() is called on their root.
  GameObject* CreateAsleep(std::string name, GameObject* parent);
  /// Wakes a built tree: Awake and OnEnable of each component of each active object, parents first.
  void Wake(GameObject* root);

  // --- what changed, for those that keep derived state (canvas layouts, pointer hits) ---
  /// Moves on when objects are made, destroyed, reparented or (de)activated, or components are
  /// attached, removed, enabled or disabled.
  uint64_t hierarchyRevision() const { return hierarchyRevision_; }
  /// Moves on with the hierarchy revision, with watched transforms, and with TouchLayout().
  uint64_t layoutRevision() const { return layoutRevision_; }
  void TouchHierarchy() {
    ++hierarchyRevision_;
    ++layoutRevision_;
  }
  /// Says that something a layout or a pointer hit reads has changed.
  void TouchLayout() { ++layoutRevision_; }
  /// The objects whose tracked transforms changed or were reparented since the last call, in
  /// the order they first did; destroyed objects leave the list. Each notes itself again at its
  /// next change after this.
  void TakeTrackedMoves(std::vector<GameObject*>& out);

  // --- called by GameObject and Component ---
  void OnAttached(Component* c, bool wake);
  /// Wakes a component that was attached without waking, if its object is awake and active.
  void WakeAttached(Component* c);
  void OnActiveChanged(GameObject* obj, bool nowActive);
  void OnEnabledChanged(Component* c);
  /// Calls a hook, logging (not propagating) what it throws.
  void Call(Component* c, void (Component::*hook)(), const char* hookName);

 private:
  friend class GameObject;
  friend class Transform;
  /// Calls one per-frame hook on the components listed for it that have started and are
  /// active and enabled, over a snapshot so hooks may add and remove freely.
  void RunHook(const std::vector<Component*>& list, void (Component::*hook)(), const char* hookName);
  void Unlist(Component* c);
  void UnlistDead();
  void WakeComponent(Component* c);
  void SleepComponent(Component* c);
  void MarkDestroying(GameObject* obj);
  void DestroyNow(GameObject* obj);
  void DestroyComponentNow(Component* c);

  Engine& engine_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;    // creation order: the order hooks run in
  std::vector<Component*> pendingStart_;  // awoken, Start not yet run
  // Those that override each per-frame hook, in creation order.
  std::vector<Component*> fixedUpdaters_;
  std::vector<Component*> updaters_;
  std::vector<Component*> lateUpdaters_;
  std::vector<Component*> snapshot_;  // kept between frames so a pass does not allocate
  std::vector<GameObject*> trackedMoves_;
  uint64_t hierarchyRevision_ = 1;
  uint64_t layoutRevision_ = 1;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  int newObjectSceneId_ = 0;
};

}  // namespace vellaby
