#pragma once
// A hinge (revolute joint) between this object's Rigidbody2D and a connected body, or a fixed
// point in the world when none is set. Disabling the component parts the hinge; enabling it
// joins the bodies again where they stand.

#include <box2d/box2d.h>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace vellaby {

class PhysicsWorld;
class Rigidbody2D;

class HingeJoint2D final : public Component {
  VELLABY_COMPONENT(HingeJoint2D)
 public:
  ~HingeJoint2D() override;
  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// Null: the hinge holds to the world at `connectedAnchor` (world space).
  Rigidbody2D* connectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody2D* body);
  /// Local to this object's transform.
  Vec2 anchor() const { return anchor_; }
  void SetAnchor(Vec2 anchor);
  /// Local to the connected body's transform (world space without one). With
  /// `autoConfigureConnectedAnchor` it is worked out from `anchor` whenever the hinge joins.
  Vec2 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vec2 anchor);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on) { autoConfigure_ = on; }
  /// Whether the two joined bodies collide with each other.
  bool enableCollision() const { return enableCollision_; }

  bool useLimits() const { return useLimits_; }
  void SetLimits(bool use, float lowerDegrees, float upperDegrees);
  bool useMotor() const { return useMotor_; }
  void SetMotor(bool use, float speedDegreesPerSecond, float maxTorque);

  /// True while the bodies are joined.
  bool connected() const { return joint_ != nullptr; }
  /// The joint's angle in degrees, 0 when not joined.
  float jointAngle() const;

 private:
  friend class PhysicsWorld;
  /// Makes the Box2D joint; false while a body it needs does not exist yet.
  bool Join(PhysicsWorld& world);
  void Part();

  Ref<Rigidbody2D> connectedBody_;
  Vec2 anchor_;
  Vec2 connectedAnchor_;
  bool autoConfigure_ = true;
  bool enableCollision_ = false;
  bool useLimits_ = false;
  float lowerAngle_ = 0, upperAngle_ = 0;
  bool useMotor_ = false;
  float motorSpeed_ = 0, maxMotorTorque_ = 10000;

  PhysicsWorld* world_ = nullptr;
  b2RevoluteJoint* joint_ = nullptr;
  bool pending_ = false;
};

}  // namespace vellaby
