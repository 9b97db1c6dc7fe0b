/*
 * Keeps the objects and flat lists of their components, and takes a component through its life:
 * woken, started, updated, put to sleep, destroyed. Waking queues a component in pendingStart_;
 * RunStart sets started_, and the per-frame passes skip it until then. Destruction has two steps:
 * Destroy() marks and queues, then FlushDestroyed() runs the last hooks and frees the memory, so
 * raw pointers held by a running hook outlast a Destroy() call. Hooks may call back into this
 * class, so the loops that run them walk copies, and flags are set before the hook they guard.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <exception>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {

World::World(Engine& engine) : engine_(engine) {}

// Teardown runs hooks and stops routines through engine_, so the engine's routines must still
// exist when the World goes.
World::~World() { DestroyAllNow(); }

GameObject* World::Create(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = obj.get();
  raw->sceneId_ = newObjectSceneId_;
  objects_.push_back(std::move(obj));
  TouchHierarchy();
  if (parent) raw->SetParent(parent, false);
  return raw;
}

GameObject* World::CreateAsleep(std::string name, GameObject* parent) {
  GameObject* o = Create(std::move(name), nullptr);
  // Set before the parent is attached, so an OnActiveChanged raised by attaching passes over the
  // object.
  o->building_ = true;
  if (parent) o->SetParent(parent, false);
  return o;
}

void World::Wake(GameObject* root) {
  std::vector<GameObject*> order;
  auto collect = [&](auto& self, GameObject* o) -> void {
    // The flag comes off the whole tree before the first hook runs, so an Awake that activates or
    // adds to a child finds it ready to wake.
    o->building_ = false;
    order.push_back(o);
    for (auto* ch : o->children_) self(self, ch);
  };
  collect(collect, root);
  for (GameObject* o : order) {
    if (o->IsDestroying() || !o->activeInHierarchy()) continue;
    // Awake may add components and so reallocate components_; the loop walks a copy and asks again
    // before each one whether the object is still active.
    std::vector<Component*> comps;
    for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps)
      if (o->activeInHierarchy()) WakeComponent(c);
  }
}

void World::Call(Component* c, void (Component::*hook)(), const char* hookName) {
  try {
    (c->*hook)();
  } catch (const std::exception& e) {
    Log::Error("{} of {} on '{}' threw: {}", hookName, c->TypeName(), c->name(), e.what());
  }
}

// Can be called repeatedly: awoken_ limits Awake to one run and enabledCalled_ pairs OnEnable with
// OnDisable. A disabled component on an active object still gets Awake, and its OnEnable waits
// until it is enabled.
void World::WakeComponent(Component* c) {
  if (c->IsDestroying()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    pendingStart_.push_back(c);
    Call(c, &Component::Awake, "Awake");
  }
  // Awake may have disabled or destroyed the component or switched its object off, so all of it is
  // checked afresh here.
  if (c->enabled_ && !c->enabledCalled_ && !c->IsDestroying() && c->owner_->activeInHierarchy()) {
    c->enabledCalled_ = true;
    Call(c, &Component::OnEnable, "OnEnable");
  }
}

// awoken_ and the place in pendingStart_ are kept, so waking again brings OnEnable without a
// second Awake. Routines stop here because the object went inactive; OnEnabledChanged leaves them
// alone when a component is merely disabled.
void World::SleepComponent(Component* c) {
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    Call(c, &Component::OnDisable, "OnDisable");
  }
  engine_.routines().StopAll(c->Handle());
}

void World::OnAttached(Component* c, bool wake) {
  components_.push_back(c);
  if (c->hooks_ & kHookFixedUpdate) fixedUpdaters_.push_back(c);
  if (c->hooks_ & kHookUpdate) updaters_.push_back(c);
  if (c->hooks_ & kHookLateUpdate) lateUpdaters_.push_back(c);
  TouchHierarchy();
  // Added to an object on its way out: it goes with the object and is not found meanwhile.
  if (c->owner_->destroying_) c->destroying_ = true;
  if (wake) WakeAttached(c);
}

void World::WakeAttached(Component* c) {
  GameObject* o = c->owner_;
  bool asleep = false;
  // One building ancestor is enough to hold the component back; Wake() on the root of that tree
  // reaches it later.
  for (GameObject* p = o; p; p = p->parent_) asleep |= p->building_;
  if (!asleep && o->activeInHierarchy()) WakeComponent(c);
}

void World::OnActiveChanged(GameObject* obj, bool nowActive) {
  // The objects whose state flips: the subtree, stopping at children that are off themselves.
  std::vector<GameObject*> flipped;
  auto collect = [&](auto& self, GameObject* o) -> void {
    flipped.push_back(o);
    for (auto* ch : o->children_)
      if (ch->activeSelf_) self(self, ch);
  };
  // With obj on, its child A on and A's child B off, the list is obj and A. B was inactive before
  // and stays so, along with what hangs below it.
  collect(collect, obj);
  for (GameObject* o : flipped) {
    if (o->dead_ || o->building_) continue;
    std::vector<Component*> comps;
    for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps) {
      // A hook may have flipped the state back; act on what holds now.
      bool active = o->activeInHierarchy();
      if (nowActive && active) WakeComponent(c);
      else if (!nowActive && !active) SleepComponent(c);
    }
  }
}

void World::OnEnabledChanged(Component* c) {
  TouchHierarchy();
  GameObject* o = c->owner_;
  if (o->building_ || o->dead_ || c->IsDestroying()) return;
  if (c->enabled_) {
    if (o->activeInHierarchy()) WakeComponent(c);
  } else if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    Call(c, &Component::OnDisable, "OnDisable");
  }
}

void World::RunHook(const std::vector<Component*>& list, void (Component::*hook)(),
                    const char* hookName) {
  if (list.empty()) return;
  // A pass inside a pass (a hook that runs a frame) gets its own snapshot.
  std::vector<Component*> snap = std::move(snapshot_);
  snap.assign(list.begin(), list.end());
  for (Component* c : snap)
    if (c->started_ && c->enabled_ && !c->destroying_ && c->owner_->activeInHierarchy_)
      Call(c, hook, hookName);
  snap.clear();
  // Hands the buffer back with its capacity for the next pass.
  snapshot_ = std::move(snap);
}

void World::RunFixedUpdate() { RunHook(fixedUpdaters_, &Component::FixedUpdate, "FixedUpdate"); }

void World::RunStart() {
  // Start may make new components; they start next frame, before their first Update.
  std::vector<Component*> snap;
  // Swapping empties pendingStart_ first, so components woken by a Start, and those put back
  // below, collect there for the next call instead of growing the list being walked.
  snap.swap(pendingStart_);
  for (Component* c : snap) {
    if (c->IsDestroying()) continue;
    if (!c->isActiveAndEnabled()) {
      pendingStart_.push_back(c);  // starts when first enabled
      continue;
    }
    c->started_ = true;
    Call(c, &Component::Start, "Start");
  }
}

void World::RunUpdate() { RunHook(updaters_, &Component::Update, "Update"); }

void World::RunLateUpdate() { RunHook(lateUpdaters_, &Component::LateUpdate, "LateUpdate"); }

void World::Unlist(Component* c) {
  std::erase(components_, c);
  std::erase(pendingStart_, c);
  if (c->hooks_ & kHookFixedUpdate) std::erase(fixedUpdaters_, c);
  if (c->hooks_ & kHookUpdate) std::erase(updaters_, c);
  if (c->hooks_ & kHookLateUpdate) std::erase(lateUpdaters_, c);
}

// Sweeps the lists once for whole trees, where Unlist() searches them for a single component.
// objects_ must come last: erasing there frees the objects and their components, and the tests
// above still read c->owner_->dead_.
void World::UnlistDead() {
  auto dead = [](Component* c) { return c->owner_->dead_; };
  std::erase_if(components_, dead);
  std::erase_if(pendingStart_, dead);
  std::erase_if(fixedUpdaters_, dead);
  std::erase_if(updaters_, dead);
  std::erase_if(lateUpdaters_, dead);
  std::erase_if(trackedMoves_, [](const GameObject* o) { return o->dead_; });
  std::erase_if(objects_, [](const auto& o) { return o->dead_; });
}

void World::TakeTrackedMoves(std::vector<GameObject*>& out) {
  out.swap(trackedMoves_);
  trackedMoves_.clear();
  // Clearing the flag lets an object enter the list again at its next change; while it is set the
  // object is already listed.
  for (GameObject* o : out) o->transform_.trackedMoved_ = false;
}

void World::MarkDestroying(GameObject* obj) {
  obj->destroying_ = true;
  for (auto& c : obj->components_) c->destroying_ = true;
  for (auto* ch : obj->children_) MarkDestroying(ch);
}

// The whole subtree is marked but just its top is queued, since DestroyNow() goes down through the
// children itself. A later Destroy() on a child then returns early.
void World::Destroy(GameObject* obj) {
  if (!obj || obj->dead_ || obj->destroying_) return;
  TouchHierarchy();
  MarkDestroying(obj);
  destroyObjects_.emplace_back(obj);
}

void World::Destroy(Component* c) {
  if (!c || c->destroying_) return;
  TouchHierarchy();
  c->destroying_ = true;
  destroyComponents_.emplace_back(c);
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // Scene membership is read from roots alone in DestroyScene() and Roots(), so changing the root
  // moves the whole tree.
  obj->Root()->sceneId_ = kPersistentSceneId;
}

void World::MoveToScene(GameObject* obj, int sceneId) {
  if (!obj) return;
  obj->Root()->sceneId_ = sceneId;
}

void World::DestroyComponentNow(Component* c) {
  GameObject* o = c->owner_;
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    Call(c, &Component::OnDisable, "OnDisable");
  }
  engine_.routines().StopAll(c->Handle());
  if (c->awoken_) Call(c, &Component::OnDestroy, "OnDestroy");
  // The lists hold plain pointers, so the component leaves them before the erase below frees it.
  Unlist(c);
  TouchHierarchy();
  auto& list = o->components_;
  list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }),
             list.end());
}

// Runs the final hooks but frees nothing; UnlistDead() has to follow. Children finish before their
// parent, and on one object the OnDisable calls all precede the first OnDestroy. For components X
// and Y with a child's Z: Z disable, Z destroy, X disable, Y disable, X destroy, Y destroy.
void World::DestroyNow(GameObject* obj) {
  if (obj->dead_) return;
  obj->dead_ = true;
  obj->destroying_ = true;
  // A copy, because hooks may change children_. dead_ is already set, so a child does not erase
  // itself from this list, and a call that comes back to this object returns at once.
  std::vector<GameObject*> kids = obj->children_;
  for (GameObject* ch : kids) DestroyNow(ch);
  std::vector<Component*> comps;
  for (auto& c : obj->components_) {
    c->destroying_ = true;
    comps.push_back(c.get());
  }
  for (Component* c : comps) {
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      Call(c, &Component::OnDisable, "OnDisable");
    }
    engine_.routines().StopAll(c->Handle());
  }
  for (Component* c : comps)
    if (c->awoken_) Call(c, &Component::OnDestroy, "OnDestroy");
  if (obj->parent_ && !obj->parent_->dead_) std::erase(obj->parent_->children_, obj);
}

void World::FlushDestroyed() {
  bool any = false;
  // OnDisable and OnDestroy may queue more, so rounds go on until both queues stay empty. The
  // queues are moved out first, as new entries must not land in the lists being walked.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto comps = std::move(destroyComponents_);
    auto objs = std::move(destroyObjects_);
    destroyComponents_.clear();
    destroyObjects_.clear();
    for (auto& ref : comps)
      if (Component* c = ref.Get(); c && !c->owner_->dead_) DestroyComponentNow(c);
    for (auto& ref : objs)
      if (GameObject* o = ref.Get(); o && !o->dead_) {
        DestroyNow(o);
        any = true;
      }
  }
  if (!any) return;
  TouchHierarchy();
  UnlistDead();
}

void World::DestroyScene(int sceneId) {
  // Destroy() does not alter objects_, so this walk stays valid. The flush that follows also
  // carries out whatever was queued for other scenes.
  for (auto& o : objects_)
    if (!o->parent_ && o->sceneId_ == sceneId && !o->destroying_) Destroy(o.get());
  FlushDestroyed();
}

void World::DestroyAllNow() {
  for (auto& o : objects_)
    if (!o->parent_) {
      // Roots already marked are queued a second time here; the flush finds them dead at the
      // second entry and passes on.
      MarkDestroying(o.get());
      destroyObjects_.emplace_back(o.get());
    }
  FlushDestroyed();
  // Anything made by OnDestroy handlers during shutdown goes too, without its hooks.
  trackedMoves_.clear();
  objects_.clear();
  components_.clear();
  pendingStart_.clear();
  fixedUpdaters_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  TouchHierarchy();
}

// Because the tree never woke, awoken_ and enabledCalled_ are false and DestroyNow() calls no
// hooks. Pointers into the tree are invalid on return, unlike after Destroy().
void World::DiscardNow(GameObject* root) {
  if (!root || root->dead_) return;
  MarkDestroying(root);
  DestroyNow(root);
  TouchHierarchy();
  UnlistDead();
}

GameObject* World::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroying_ && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroying_ && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

// Inactive roots are included, unlike in the two searches above.
std::vector<GameObject*> World::Roots(int sceneId) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroying_ && o->sceneId_ == sceneId) out.push_back(o.get());
  return out;
}

}  // namespace vellaby
