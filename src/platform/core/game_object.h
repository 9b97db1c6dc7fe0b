#pragma once
// Scene objects: name, tag, active and static flags, a place in a hierarchy, a transform and
// components. The World owns every GameObject; code keeps Ref<GameObject>.

#include <memory>
#include <string>
#include <string_view>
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
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 localEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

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
  GameObject& owner_;
  Vec3 localPosition_{};
  Vec3 localEuler_{};
  Vec3 localScale_{1, 1, 1};
};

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
  bool activeInHierarchy() const;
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

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// Attaches a made component; it wakes (Awake, OnEnable) now if the object is active.
  Component* Attach(std::unique_ptr<Component> c, bool wake = true);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->IsDestroying())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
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

  World& world_;
  Transform transform_{*this};
  bool activeSelf_ = true;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  int sceneId_ = 0;
  bool building_ = false;  // being made from a file: hooks wait until the tree is complete
  bool dead_ = false;      // destroyed this flush; deleted at its end
};

}  // namespace vellaby
