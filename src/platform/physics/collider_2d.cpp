/*
 * Holds the settings shared by all colliders and passes changes on to the live Box2D fixtures.
 * Enabling only queues the collider; the physics world makes the fixtures at its next flush and
 * fills in body_ and fixtures_. Until then setters just store values, which the build reads later.
 * Surface, group and trigger changes go straight to the fixtures, while geometry changes go
 * through the world.
 */
#include "platform/physics/collider_2d.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

void CheckColliderPoints(Fields& f, const std::vector<Vec2>& points, size_t most) {
  f.Check(points.size() <= most, "points",
          "at most " + std::to_string(most) + " points, found " + std::to_string(points.size()));
  // The test is negated so that a NaN coordinate is refused as well. It stops at the first bad
  // point, giving one complaint per list.
  for (Vec2 p : points)
    if (!(std::fabs(p.x) <= kMaxColliderExtent && std::fabs(p.y) <= kMaxColliderExtent)) {
      f.Check(false, "points",
              "every point must be within " + std::to_string(static_cast<int>(kMaxColliderExtent)) +
                  " units of the object");
      break;
    }
}

Collider2D::~Collider2D() { Leave(); }

void Collider2D::Describe(Fields& f) {
  f("isTrigger", isTrigger_);
  f("offset", offset_);
  f.Check(std::fabs(offset_.x) <= kMaxColliderExtent && std::fabs(offset_.y) <= kMaxColliderExtent,
          "offset", "must be within " + std::to_string(static_cast<int>(kMaxColliderExtent)) +
                        " units of the object");
  f("friction", friction_);
  f("bounciness", bounciness_);
  f("density", density_);
  f("group", group_);
}

void Collider2D::OnEnable() { gameObject()->world().engine().Service<PhysicsWorld>().MarkCollider(this); }
void Collider2D::OnDisable() { Leave(); }
void Collider2D::OnDestroy() { Leave(); }

// May run several times, as on disable, destroy and destruction: once the collider is neither
// queued nor attached, RemoveCollider finds nothing to do.
void Collider2D::Leave() {
  if (world_) world_->RemoveCollider(this);
}

void Collider2D::GeometryChanged() {
  // Without a body there is nothing to rebuild; a queued collider has its shape read when it is
  // attached.
  if (world_ && body_) world_->RefreshCollider(this);
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  for (b2Fixture* f : fixtures_) f->SetSensor(trigger);
}

void Collider2D::SetOffset(Vec2 offset) {
  offset_ = offset;
  GeometryChanged();
}

void Collider2D::SetFriction(float friction) {
  friction_ = friction;
  for (b2Fixture* f : fixtures_) f->SetFriction(friction);
}

void Collider2D::SetBounciness(float bounciness) {
  bounciness_ = bounciness;
  for (b2Fixture* f : fixtures_) f->SetRestitution(bounciness);
}

void Collider2D::SetDensity(float density) {
  density_ = density;
  for (b2Fixture* f : fixtures_) f->SetDensity(density);
  // Box2D does not update a body's mass when a fixture's density changes. ApplyMass recomputes it,
  // then scales a dynamic body back to its Rigidbody2D's set mass if that is above 0, so there
  // density only shifts the distribution.
  if (body_) PhysicsWorld::ApplyMass(*body_);
}

void Collider2D::SetGroup(int group) {
  group_ = group;
  for (b2Fixture* f : fixtures_) {
    // Starts from the current filter so that the category and mask bits are kept.
    b2Filter filter = f->GetFilterData();
    filter.groupIndex = static_cast<int16>(group);
    f->SetFilterData(filter);
  }
}

void Collider2D::SetSceneryOnly(bool on) {
  if (sceneryOnly_ == on) return;
  sceneryOnly_ = on;
  // Contacts it already has are tested again by the world's contact filter.
  for (b2Fixture* f : fixtures_) f->Refilter();
}

// Fixed scenery has a body record too, but with a null rigidbody.
Rigidbody2D* Collider2D::attachedRigidbody() const { return body_ ? body_->rigidbody : nullptr; }

void Collider2D::Bounds(Vec2& min, Vec2& max) const {
  min = max = {};
  bool first = true;
  for (b2Fixture* f : fixtures_)
    for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
      b2AABB box;
      f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), i);
      // The first box replaces the zero start value; merging with it would stretch a collider
      // spanning 5 to 6 into 0 to 6.
      if (first) {
        min = {box.lowerBound.x, box.lowerBound.y};
        max = {box.upperBound.x, box.upperBound.y};
        first = false;
      } else {
        min = {std::min(min.x, box.lowerBound.x), std::min(min.y, box.lowerBound.y)};
        max = {std::max(max.x, box.upperBound.x), std::max(max.y, box.upperBound.y)};
      }
    }
}

bool Collider2D::OverlapPoint(Vec2 p) const {
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint({p.x, p.y})) return true;
  return false;
}

}  // namespace vellaby
