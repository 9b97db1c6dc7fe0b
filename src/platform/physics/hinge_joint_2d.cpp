/*
 * Turns the component's settings into a Box2D revolute joint. Enabling only queues the hinge;
 * PhysicsWorld calls Join at its flush and tries again later while that returns false. Anchors are
 * fixed when the joint is made, so changing one parts the hinge and queues it again, while limits
 * and motor settings go straight to the live joint. Angles are kept in degrees and converted for
 * Box2D.
 */
#include "platform/physics/hinge_joint_2d.h"

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

HingeJoint2D::~HingeJoint2D() { Part(); }

void HingeJoint2D::Describe(Fields& f) {
  f("connectedBody", connectedBody_);
  f("anchor", anchor_);
  f("connectedAnchor", connectedAnchor_);
  f("autoConfigureConnectedAnchor", autoConfigure_);
  f("enableCollision", enableCollision_);
  f("useLimits", useLimits_);
  f("lowerAngle", lowerAngle_);
  f("upperAngle", upperAngle_);
  f("useMotor", useMotor_);
  f("motorSpeed", motorSpeed_);
  f("maxMotorTorque", maxMotorTorque_);
}

void HingeJoint2D::OnEnable() { gameObject()->world().engine().Service<PhysicsWorld>().MarkJoint(this); }
void HingeJoint2D::OnDisable() { Part(); }
void HingeJoint2D::OnDestroy() { Part(); }

void HingeJoint2D::Part() {
  if (world_) world_->RemoveJoint(this);
}

// True means there is nothing to retry, not that a joint was made: a missing Rigidbody2D, a
// destroyed partner and a self-connection return true as well.
bool HingeJoint2D::Join(PhysicsWorld& world) {
  auto* own = gameObject()->GetComponent<Rigidbody2D>();
  if (!own) {
    Log::Error("HingeJoint2D on '{}' needs a Rigidbody2D on the same object", name());
    return true;  // nothing to wait for
  }
  if (!own->record()) return false;
  Rigidbody2D* other = connectedBody_.Get();
  // A connected body that was set and has since been destroyed leaves the hinge parted; it
  // does not fall back to holding on to the world.
  if (!other && connectedBody_.Id()) return true;
  if (other && !other->record()) return false;
  if (other == own) {
    Log::Error("HingeJoint2D on '{}' is connected to its own body", name());
    return true;
  }

  // Both bodies must stand where their transforms say before local anchors and angles are taken
  // from them.
  world.SyncFromTransform(*own->record());
  b2Body* a = own->record()->body;
  b2Body* b;
  b2Vec2 anchorB;
  const Vec2 anchorWorld = transform().TransformPoint(anchor_);
  if (other) {
    world.SyncFromTransform(*other->record());
    b = other->record()->body;
    // Puts both anchors on the same world point, so joining does not pull the bodies together.
    if (autoConfigure_) connectedAnchor_ = other->transform().InverseTransformPoint(anchorWorld);
    // Goes through world space because the anchor follows the transform's scale and a Box2D body
    // has none: 2 under a scale of 3 is 6 in the body's frame.
    const Vec2 w = other->transform().TransformPoint(connectedAnchor_);
    anchorB = b->GetLocalPoint({w.x, w.y});
  } else {
    // Holding to the world: the world's ground body sits at the origin, so its local point is
    // the world point.
    if (autoConfigure_) connectedAnchor_ = anchorWorld;
    b = world.groundBody();
    anchorB = {connectedAnchor_.x, connectedAnchor_.y};
  }

  b2RevoluteJointDef def;
  def.bodyA = a;
  def.bodyB = b;
  def.localAnchorA = a->GetLocalPoint({anchorWorld.x, anchorWorld.y});
  def.localAnchorB = anchorB;
  // Makes the pose at joining the zero angle: bodies at 10 and 40 degrees give a reference of 30,
  // and limits count from there.
  def.referenceAngle = b->GetAngle() - a->GetAngle();
  def.collideConnected = enableCollision_;
  def.enableLimit = useLimits_;
  def.lowerAngle = lowerAngle_ * kDeg2Rad;
  def.upperAngle = upperAngle_ * kDeg2Rad;
  def.enableMotor = useMotor_;
  def.motorSpeed = motorSpeed_ * kDeg2Rad;
  def.maxMotorTorque = maxMotorTorque_;
  // Leads the world back to this hinge when Box2D destroys the joint along with a body.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  joint_ = static_cast<b2RevoluteJoint*>(world.box2d().CreateJoint(&def));
  return true;
}

void HingeJoint2D::SetConnectedBody(Rigidbody2D* body) {
  connectedBody_ = body;
  if (world_ && joint_) {
    Part();
    if (isActiveAndEnabled()) world_->MarkJoint(this);
  }
}

void HingeJoint2D::SetAnchor(Vec2 anchor) {
  anchor_ = anchor;
  if (world_ && joint_) {
    Part();
    if (isActiveAndEnabled()) world_->MarkJoint(this);
  }
}

void HingeJoint2D::SetConnectedAnchor(Vec2 anchor) {
  connectedAnchor_ = anchor;
  // The next Join would otherwise overwrite the anchor just set.
  autoConfigure_ = false;
  if (world_ && joint_) {
    Part();
    if (isActiveAndEnabled()) world_->MarkJoint(this);
  }
}

void HingeJoint2D::SetLimits(bool use, float lowerDegrees, float upperDegrees) {
  useLimits_ = use;
  lowerAngle_ = lowerDegrees;
  upperAngle_ = upperDegrees;
  if (joint_) {
    joint_->EnableLimit(use);
    joint_->SetLimits(lowerDegrees * kDeg2Rad, upperDegrees * kDeg2Rad);
  }
}

void HingeJoint2D::SetMotor(bool use, float speedDegreesPerSecond, float maxTorque) {
  useMotor_ = use;
  motorSpeed_ = speedDegreesPerSecond;
  maxMotorTorque_ = maxTorque;
  if (joint_) {
    joint_->EnableMotor(use);
    joint_->SetMotorSpeed(speedDegreesPerSecond * kDeg2Rad);
    joint_->SetMaxMotorTorque(maxTorque);
  }
}

float HingeJoint2D::jointAngle() const { return joint_ ? joint_->GetJointAngle() * kRad2Deg : 0.0f; }

}  // namespace vellaby
