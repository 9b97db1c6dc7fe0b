#pragma once
// What a contact handler is told: the other collider, the contact points and the bodies' relative
// velocity when they met. The record is built for one call; keep nothing of it but copies.

#include <vector>

#include "platform/core/math.h"

namespace vellaby {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct ContactPoint2D {
  Vec2 point;
  /// Unit normal pointing from the other collider towards this one.
  Vec2 normal;
  /// Negative while the shapes overlap.
  float separation = 0;
};

struct Collision2D {
  /// The other collider, its body (may be null) and its object.
  Collider2D* collider = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  /// This side's collider and body.
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* otherRigidbody = nullptr;
  std::vector<ContactPoint2D> contacts;
  /// This body's velocity minus the other's, in m/s, as they met (before the step resolved it).
  Vec2 relativeVelocity;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  Transform* transform() const;
};

}  // namespace vellaby
