#pragma once
// The base of every 2D collider: offset, trigger flag, surface values, and the fixtures it keeps
// on the body of its own object's Rigidbody2D, an ancestor's, or, without one, a fixed body of
// its own (scenery that code may still move by its transform).

#include <box2d/box2d.h>

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace vellaby {

class Rigidbody2D;
struct PhysicsBody;
class PhysicsWorld;

/// Content bounds of collider shapes: far past any level, and small enough that Box2D's
/// broad phase and our convex split stay quick. The loader refuses a file beyond them, by name.
/// The largest size, radius, offset or corner coordinate a collider may have, in units.
inline constexpr float kMaxColliderExtent = 10000.0f;
/// Corners of one polygon collider (it is split into convex pieces, which costs the square).
inline constexpr size_t kMaxPolygonPoints = 256;
/// Points of one edge chain.
inline constexpr size_t kMaxEdgePoints = 1024;

/// Refuses (while reading content) a list of points longer than `most` or reaching past
/// kMaxColliderExtent.
void CheckColliderPoints(Fields& f, const std::vector<Vec2>& points, size_t most);

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  /// A shape in the collider object's local space, offset included.
  struct Shape {
    enum class Kind { Circle, Polygon, Edge };
    Kind kind = Kind::Polygon;
    std::vector<Vec2> points;  // polygon corners (any winding) or the two ends of an edge
    Vec2 center;               // circle
    float radius = 0;          // circle
  };
  /// The collider's shapes; polygons may be concave (they are split) but not self-crossing.
  virtual void LocalShapes(std::vector<Shape>& out) const = 0;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);
  float density() const { return density_; }
  void SetDensity(float density);
  /// Colliders sharing a negative group never touch one another (arrows pass arrows); 0, the
  /// default, is no group.
  int group() const { return group_; }
  void SetGroup(int group);
  /// A collider that touches fixed scenery only (static bodies: ground, walls, ledges) and passes
  /// through every other body and trigger, as a shot prop falling out of play does. Off by default.
  bool sceneryOnly() const { return sceneryOnly_; }
  void SetSceneryOnly(bool on);

  /// The Rigidbody2D whose body carries this collider, or null (fixed scenery, or not enabled).
  Rigidbody2D* attachedRigidbody() const;
  /// True while the collider has fixtures in the world.
  bool inWorld() const { return !fixtures_.empty(); }
  /// The world box around the fixtures; empty (all zero) when not in the world.
  void Bounds(Vec2& min, Vec2& max) const;
  bool OverlapPoint(Vec2 worldPoint) const;

 protected:
  Collider2D() = default;
  /// Geometry changed: rebuild the fixtures in place when possible.
  void GeometryChanged();

 private:
  friend class PhysicsWorld;
  void Leave();

  bool isTrigger_ = false;
  Vec2 offset_;
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;
  float density_ = 1.0f;
  int group_ = 0;
  bool sceneryOnly_ = false;

  PhysicsWorld* world_ = nullptr;
  PhysicsBody* body_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  std::vector<Shape::Kind> fixtureKinds_;
  bool pending_ = false;
};

}  // namespace vellaby
