/*
 * Keeps a body's settings in fields and mirrors them into a Box2D body that exists only between
 * enabling and disabling. OnEnable fetches the physics world and asks it for the body; disabling,
 * destroying and the destructor hand it back. Setters store the value first and touch the body
 * only if there is one, while velocities and forces live in the body alone and are dropped without
 * it. Angles are degrees here and radians in Box2D.
 */
#include "platform/physics/rigidbody_2d.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"

namespace vellaby {
namespace {

b2BodyType ToBox2D(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

}  // namespace

// world_ stays set after OnDisable, so DestroyBody can be called again here for a component whose
// body is already gone. It is null only if the component was never enabled.
Rigidbody2D::~Rigidbody2D() {
  if (world_) world_->DestroyBody(this);
}

void Rigidbody2D::Describe(Fields& f) {
  f("bodyType", bodyType_);
  f("mass", mass_);
  f("gravityScale", gravityScale_);
  f("freezeRotation", freezeRotation_);
  f("drag", drag_);
  f("angularDrag", angularDrag_);
  f("collisionDetection", collisionDetection_);
  // One body moves one object: a second would fight the first for the transform.
  f.Check(!gameObject() || gameObject()->GetComponents<Rigidbody2D>().size() <= 1, {},
          "the object has another Rigidbody2D; an object takes one");
}

void Rigidbody2D::OnEnable() {
  world_ = &gameObject()->world().engine().Service<PhysicsWorld>();
  world_->CreateBody(this);
}

void Rigidbody2D::OnDisable() {
  if (world_) world_->DestroyBody(this);
}

void Rigidbody2D::OnDestroy() {
  if (world_) world_->DestroyBody(this);
}

// Copies all the stored settings into the body. ApplyMass comes last because changing the type or
// the fixed rotation makes Box2D recompute the mass from the fixtures, which would overwrite the
// configured one.
void Rigidbody2D::ApplySettings() {
  if (!body_) return;
  b2Body* b = body_->body;
  if (b->GetType() != ToBox2D(bodyType_)) b->SetType(ToBox2D(bodyType_));
  b->SetGravityScale(gravityScale_);
  b->SetLinearDamping(drag_);
  b->SetAngularDamping(angularDrag_);
  b->SetFixedRotation(freezeRotation_);
  b->SetBullet(collisionDetection_ == CollisionDetectionMode2D::Continuous);
  PhysicsWorld::ApplyMass(*body_);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (bodyType_ == type) return;
  bodyType_ = type;
  if (!body_) return;
  // A body that code moved since the last step starts from where its transform now says.
  world_->SyncFromTransform(*body_);
  body_->body->SetType(ToBox2D(type));
  if (type == RigidbodyType2D::Dynamic) body_->body->SetAwake(true);
  PhysicsWorld::ApplyMass(*body_);
}

void Rigidbody2D::SetIsKinematic(bool kinematic) {
  SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetMass(float mass) {
  mass_ = mass;
  if (body_) PhysicsWorld::ApplyMass(*body_);
}

// A sleeping body is not integrated, so without the wake-up a resting body would ignore its new
// gravity.
void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_) {
    body_->body->SetGravityScale(scale);
    body_->body->SetAwake(true);
  }
}

// Box2D resets the mass data when this flag changes, hence the mass is applied again.
void Rigidbody2D::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (body_) {
    body_->body->SetFixedRotation(freeze);
    PhysicsWorld::ApplyMass(*body_);
  }
}

void Rigidbody2D::SetDrag(float drag) {
  drag_ = drag;
  if (body_) body_->body->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
  angularDrag_ = drag;
  if (body_) body_->body->SetAngularDamping(drag);
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
  collisionDetection_ = mode;
  if (body_) body_->body->SetBullet(mode == CollisionDetectionMode2D::Continuous);
}

Vec2 Rigidbody2D::velocity() const {
  if (!body_) return {};
  b2Vec2 v = body_->body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (body_) body_->body->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
  return body_ ? body_->body->GetAngularVelocity() * kRad2Deg : 0.0f;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (body_) body_->body->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

// Reads the simulated pose, so a transform moved by code shows up here only after the next sync.
// Without a body the transform answers.
Vec2 Rigidbody2D::position() const {
  if (!body_) return transform().position().xy();
  b2Vec2 p = body_->body->GetPosition();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
  return body_ ? body_->body->GetAngle() * kRad2Deg : transform().rotation();
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (!body_) return;
  b2Body* b = body_->body;
  // Box2D clears accumulated forces after each step, so a force acts for exactly one step.
  if (mode == ForceMode2D::Force) b->ApplyForceToCenter({force.x, force.y}, true);
  else b->ApplyLinearImpulseToCenter({force.x, force.y}, true);
}

// The force is given in the body's own axes. Syncing first makes the rotation match a transform
// that code has just turned: at 90 degrees, (1, 0) becomes (0, 1) in the world.
void Rigidbody2D::AddRelativeForce(Vec2 force, ForceMode2D mode) {
  if (!body_) return;
  world_->SyncFromTransform(*body_);
  b2Vec2 w = b2Mul(body_->body->GetTransform().q, b2Vec2(force.x, force.y));
  AddForce({w.x, w.y}, mode);
}

// A torque acts over the next step, while an impulse changes the angular velocity at once; Box2D
// ignores both on bodies that are not dynamic.
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Force) body_->body->ApplyTorque(torque, true);
  else body_->body->ApplyAngularImpulse(torque, true);
}

bool Rigidbody2D::IsAwake() const { return body_ && body_->body->IsAwake(); }

void Rigidbody2D::WakeUp() {
  if (body_) body_->body->SetAwake(true);
}

}  // namespace vellaby
