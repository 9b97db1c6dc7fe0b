#pragma once
// Scene objects: name, tag, active and static flags, a place in a hierarchy, a transform and
// components. The World owns every GameObject; code keeps Ref<GameObject>.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace vellaby {

class GameObject;
class World;

/// Position, Euler rotation (degrees) and scale, local to the parent. The plane is x/y: world
/// matrices use the z angle and the x/y scale; z positions add up the hierarchy for depth, and the
/// x/y angles are kept for effects that tween them.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    if (!(p == localPosition_)) Moved();
    localPosition_ = p;
  }
  Vec3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e) {
    if (!(e == localEuler_)) Moved();
    localEuler_ = e;
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (!(s == localScale_)) Moved();
    localScale_ = s;
  }
  /// Moves on whenever a local value changes: one who kept the values with the version knows
  /// they still hold while it reads the same, without comparing them.
  uint32_t version() const { return version_; }

  /// A watched transform moves the world's layout revision on when it changes; the UI watches
  /// the objects under its canvases, so a still interface is neither laid out nor hit-tested
  /// again while bodies elsewhere move every frame.
  void SetWatched(bool watched) { watched_ = watched; }
  bool watched() const { return watched_; }

  /// A tracked transform notes its object in the world's list of tracked moves the first time
  /// it changes (or is reparented) after the list was last taken, so a system that mirrors a
  /// few objects (physics bodies follow their objects and those objects' parents) visits the
  /// ones that moved instead of comparing all of them each step. The id is the tracker's own
  /// (it says which of its records the object belongs to); 0 is untracked.
  void SetTrackId(uint32_t id) { trackId_ = id; }
  uint32_t trackId() const { return trackId_; }

  Vec3 position() const;
  void SetPosition(Vec3 p);
  /// World Euler angles; z is the angle in the plane, in (-180, 180].
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 e);
  /// World z angle in degrees.
  float rotation() const { return eulerAngles().z; }
  /// The world scale as well as one can tell without shear (mirrors show as a negative x).
  Vec3 lossyScale() const;

  Affine2 LocalMatrix() const;
  Affine2 WorldMatrix() const;
  Vec2 TransformPoint(Vec2 local) const { return WorldMatrix().Transform(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return WorldMatrix().Inverse().Transform(world); }
  /// The object's local x axis in world space, normalised.
  Vec2 right() const { return WorldMatrix().a.Normalized(); }
  Vec2 up() const { return WorldMatrix().b.Normalized(); }

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  /// Reparents; with `worldPositionStays` the world position, rotation and scale are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int i) const;
  Transform* Find(std::string_view path) const;

 private:
  friend class GameObject;
  friend class World;
  void Changed();
  void Moved() {
    ++version_;
    if (watched_) Changed();
    if (trackId_ && !trackedMoved_) NoteTrackedMove();
  }
  void NoteTrackedMove();

  GameObject& owner_;
  Vec3 localPosition_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
  uint32_t version_ = 0;
  uint32_t trackId_ = 0;
  bool watched_ = false;
  bool trackedMoved_ = false;  // in the world's list of tracked moves
};

namespace detail {
/// AddComponent<T>(f) with one callable that sets up a T, rather than constructor arguments.
template <class T, class... A>
inline constexpr bool kIsConfigure = false;
template <class T, class F>
inline constexpr bool kIsConfigure<T, F> =
    std::is_invocable_v<F&, T&> && !std::is_constructible_v<T, F>;
}  // namespace detail

class GameObject final : public Object {
 public:
  /// Made through World::Create or Instantiate; never directly.
  GameObject(World& world, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  /// Content's "static" flag; physics treats such objects as fixed scenery.
  bool isStatic = false;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  World& world() const { return world_; }

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every parent; kept up to date as objects are (de)activated and moved.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  GameObject* parent() const { return parent_; }
  GameObject* Root();
  const std::vector<GameObject*>& children() const { return children_; }
  /// Reparents; keeps the world transform when `worldPositionStays`.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  bool IsDescendantOf(const GameObject* ancestor) const;
  /// Scene id of the root: a loaded scene's id, or the persistent scene.
  int sceneId() const;

  /// A new component made from `args`; it wakes (Awake, OnEnable) at once if the object is active.
  template <class T, class... A>
    requires(!detail::kIsConfigure<T, A...>)
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// A new component whose fields `configure(T&)` sets before its first hook, as a definition
  /// struct would: `AddComponent<Mover>([](Mover& m) { m.speed = 3; })`. It is attached when
  /// `configure` runs (gameObject() and transform() work) and wakes right after it returns.
  template <class T, class F>
    requires detail::kIsConfigure<T, F>
  T* AddComponent(F&& configure) {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    Attach(std::move(c), false);
    struct WakeAfter {
      GameObject* obj;
      Component* c;
      ~WakeAfter() { obj->WakeAttached(c); }
    } wake{this, raw};
    std::invoke(std::forward<F>(configure), *raw);
    return raw;
  }
  /// Attaches a made component; it wakes (Awake, OnEnable) now if the object is active.
  Component* Attach(std::unique_ptr<Component> c, bool wake = true);
  /// Wakes a component attached with `wake` false, if its object is awake and active: the
  /// second half of setting a component up before its first hook.
  void WakeAttached(Component* c);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = c->template As<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = c->template As<T>()) out.push_back(t);
    return out;
  }
  /// Depth first, this object included; inactive children only with `includeInactive`.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend class ObjectBuilder;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* ch : children_) ch->CollectInChildren<T>(out, includeInactive);
  }

  /// Brings the cached activeInHierarchy of this object and its subtree up to date.
  void RefreshActive();

  World& world_;
  Transform transform_{*this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  int sceneId_ = 0;
  bool building_ = false;  // being made from a file: hooks wait until the tree is complete
  bool dead_ = false;      // destroyed this flush; deleted at its end
};

}  // namespace vellaby
