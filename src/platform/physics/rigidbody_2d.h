#pragma once
// A 2D rigid body on the object: its body follows the transform where code moves it and the
// transform follows the body where physics moves it. Colliders on the object, and on children
// without a body of their own, are its shape.

#include <array>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace vellaby {

struct PhysicsBody;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
/// Continuous: the body is a "bullet", swept against everything (and against triggers) each
/// step, so it cannot pass through thin walls or ropes however fast it goes.
enum class CollisionDetectionMode2D { Discrete, Continuous };
/// Force: acts over one fixed step (impulse = force x step). Impulse: a change of momentum now.
enum class ForceMode2D { Force, Impulse };

template <>
struct EnumNames<RigidbodyType2D> {
  static constexpr std::array<std::string_view, 3> names{"Dynamic", "Kinematic", "Static"};
};
template <>
struct EnumNames<CollisionDetectionMode2D> {
  static constexpr std::array<std::string_view, 2> names{"Discrete", "Continuous"};
};

class Rigidbody2D final : public Component {
  VELLABY_COMPONENT(Rigidbody2D)
 public:
  ~Rigidbody2D() override;
  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  RigidbodyType2D bodyType() const { return bodyType_; }
  /// Safe at any time outside the step, contact handlers included.
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool kinematic);

  /// Kilograms; the fixtures' shapes give the mass distribution.
  float mass() const { return mass_; }
  void SetMass(float mass);
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  CollisionDetectionMode2D collisionDetectionMode() const { return collisionDetection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode2D mode);

  /// m/s in world axes.
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  /// The body's world position and angle (degrees) as physics has them.
  Vec2 position() const;
  float rotation() const;

  /// Newtons in world axes (Force mode: for the next fixed step only), at the centre of mass.
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  /// As AddForce, in the body's own axes as its transform stands now.
  void AddRelativeForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  bool IsAwake() const;
  void WakeUp();
  /// True while the body exists (the component is enabled on an active object).
  bool simulated() const { return body_ != nullptr; }

  /// Engine-internal: the record of this body, or null.
  PhysicsBody* record() const { return body_; }

 private:
  friend class PhysicsWorld;
  void ApplySettings();

  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  float mass_ = 1.0f;
  float gravityScale_ = 1.0f;
  bool freezeRotation_ = false;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  CollisionDetectionMode2D collisionDetection_ = CollisionDetectionMode2D::Discrete;

  PhysicsWorld* world_ = nullptr;
  PhysicsBody* body_ = nullptr;
};

}  // namespace vellaby
