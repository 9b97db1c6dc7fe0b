/*
 * Keeps the object tree and derives world-space values from it. Transforms store only local
 * values; world position, angles and scale are worked out on request by walking up the parents, so
 * nothing cached goes stale when an ancestor moves. Active state is the exception: it is cached
 * per object and pushed down the subtree when a flag or a parent changes. Changes of layout,
 * hierarchy, activity and components are passed on to the World.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace vellaby {

// --- Transform ---

void Transform::Changed() { owner_.world_.TouchLayout(); }

// Callers check that the object is tracked and the flag is still clear, which keeps it from being
// listed twice.
void Transform::NoteTrackedMove() {
  trackedMoved_ = true;
  owner_.world_.trackedMoves_.push_back(&owner_);
}

Affine2 Transform::LocalMatrix() const {
  return Affine2::Compose(localPosition_.xy(), localEuler_.z, localScale_.xy());
}

Affine2 Transform::WorldMatrix() const {
  Affine2 m = LocalMatrix();
  for (GameObject* p = owner_.parent_; p; p = p->parent_) m = p->transform_.LocalMatrix() * m;
  return m;
}

Transform* Transform::parent() const {
  return owner_.parent_ ? &owner_.parent_->transform_ : nullptr;
}

Vec3 Transform::position() const {
  Vec2 xy = WorldMatrix().t;
  // Depth is not part of the 2D matrix, so it is summed separately and ignores the parents' scale
  // and rotation.
  float z = localPosition_.z;
  for (GameObject* p = owner_.parent_; p; p = p->parent_) z += p->transform_.localPosition_.z;
  return {xy.x, xy.y, z};
}

void Transform::SetPosition(Vec3 p) {
  Transform* par = parent();
  if (!par) {
    SetLocalPosition(p);
    return;
  }
  // The plane goes through the parent's inverse matrix, but depth is a plain difference: a target
  // z of 5 under a parent at 2 stores 3.
  Vec2 xy = par->WorldMatrix().Inverse().Transform(p.xy());
  SetLocalPosition({xy.x, xy.y, p.z - par->position().z});
}

Vec3 Transform::eulerAngles() const {
  float rot;
  Vec2 scale;
  WorldMatrix().Decompose(rot, scale);
  Vec3 e{0, 0, mathf::WrapAngle(rot)};
  for (const GameObject* o = &owner_; o; o = o->parent_) {
    e.x += o->transform_.localEuler_.x;
    e.y += o->transform_.localEuler_.y;
  }
  return e;
}

void Transform::SetEulerAngles(Vec3 e) {
  Transform* par = parent();
  if (!par) {
    SetLocalEulerAngles(e);
    return;
  }
  Affine2 pm = par->WorldMatrix();
  float prot;
  Vec2 pscale;
  pm.Decompose(prot, pscale);
  Vec3 pe = par->eulerAngles();
  // Under a mirrored parent a turn one way shows as a turn the other way.
  float z = pm.Det() < 0 ? prot - e.z : e.z - prot;
  SetLocalEulerAngles({e.x - pe.x, e.y - pe.y, mathf::WrapAngle(z)});
}

Vec3 Transform::lossyScale() const {
  float rot;
  Vec2 s;
  WorldMatrix().Decompose(rot, s);
  float z = 1;
  for (const GameObject* o = &owner_; o; o = o->parent_) z *= o->transform_.localScale_.z;
  return {s.x, s.y, z};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_.SetParent(parent ? &parent->owner_ : nullptr, worldPositionStays);
}

int Transform::childCount() const { return static_cast<int>(owner_.children_.size()); }

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return &owner_.children_[static_cast<size_t>(i)]->transform_;
}

// Walks one name per slash-separated part. An empty path gives this transform itself. The first
// live child with a matching name is taken for good: if the rest of the path fails below it, a
// later sibling of the same name is not tried.
Transform* Transform::Find(std::string_view path) const {
  const GameObject* cur = &owner_;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto* ch : cur->children_)
      if (!ch->IsDestroying() && ch->name == part) {
        next = ch;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(&cur->transform_);
}

// --- GameObject ---

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(world) {}

GameObject::~GameObject() {
  // Components go first: their destructors may still look at the object.
  components_.clear();
}

void GameObject::RefreshActive() {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;  // the subtree below already agrees
  // Set before the recursion, because each child reads its parent's cached flag.
  activeInHierarchy_ = now;
  for (GameObject* ch : children_) ch->RefreshActive();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool before = activeInHierarchy_;
  activeSelf_ = active;
  RefreshActive();
  world_.TouchHierarchy();
  bool after = activeInHierarchy_;
  if (before != after && !building_) world_.OnActiveChanged(this, after);
}

GameObject* GameObject::Root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Only the root's id counts; a child's own sceneId_ may be out of date while it has a parent.
int GameObject::sceneId() const {
  const GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->sceneId_;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // An object counts as its own descendant here, so this also refuses making it its own parent.
  if (parent && parent->IsDescendantOf(this)) {
    Log::Error("'{}' cannot become a child of its own descendant '{}'", name, parent->name);
    return;
  }
  if (parent && parent->dead_) {
    // Its children were already taken down; a newcomer would outlive its parent.
    Log::Error("'{}' cannot become a child of '{}', which is being destroyed", name, parent->name);
    return;
  }
  // These values all depend on the current chain of parents, so they must be taken before the
  // links change. The scene id is kept because an object that becomes a root has to carry its own
  // from then on.
  const bool wasActive = activeInHierarchy();
  const int scene = sceneId();
  Affine2 world = transform_.WorldMatrix();
  Vec3 worldPos = transform_.position();
  Vec3 worldEuler = transform_.eulerAngles();
  float worldZScale = transform_.lossyScale().z;

  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  else sceneId_ = scene;
  RefreshActive();
  world_.TouchHierarchy();
  // Whoever follows this object's chain of parents must look at it again.
  if (transform_.trackId_ && !transform_.trackedMoved_) transform_.NoteTrackedMove();
  // Under a parent on its way out, the object goes with it at the end of the frame.
  if (parent_ && parent_->IsDestroying() && !destroying_) world_.MarkDestroying(this);

  // Solves for the local values that give the old world transform under the new parent. Without
  // this step the local values stay as they were, and the object shifts with its new parent.
  if (worldPositionStays) {
    Affine2 local = parent_ ? parent_->transform_.WorldMatrix().Inverse() * world : world;
    float rot;
    Vec2 scale;
    local.Decompose(rot, scale);
    float parentZ = parent_ ? parent_->transform_.position().z : 0;
    Vec3 pe = parent_ ? parent_->transform_.eulerAngles() : Vec3{};
    // Depth scale multiplies down the chain, so a world value of 6 under a parent of 2 becomes 3.
    // A parent scale of 0 cannot be divided out, and the world value is stored instead.
    float parentZScale = parent_ ? parent_->transform_.lossyScale().z : 1;
    transform_.SetLocalPosition({local.t.x, local.t.y, worldPos.z - parentZ});
    transform_.SetLocalEulerAngles({worldEuler.x - pe.x, worldEuler.y - pe.y, mathf::WrapAngle(rot)});
    transform_.SetLocalScale({scale.x, scale.y,
                              parentZScale != 0 ? worldZScale / parentZScale : worldZScale});
  }
  // Compared last, so the World hears of a change only once links and transform are final.
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive && !building_) world_.OnActiveChanged(this, nowActive);
}

// Owner and hooks are filled in and the component stored before the World is told, as waking may
// run code that uses them. With `wake` false, WakeAttached has to follow once the fields are set.
Component* GameObject::Attach(std::unique_ptr<Component> c, bool wake) {
  Component* raw = c.get();
  raw->owner_ = this;
  raw->hooks_ = raw->OverriddenHooks();
  components_.push_back(std::move(c));
  world_.OnAttached(raw, wake);
  return raw;
}

void GameObject::WakeAttached(Component* c) { world_.WakeAttached(c); }

}  // namespace vellaby
