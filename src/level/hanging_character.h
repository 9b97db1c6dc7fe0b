#pragma once
// HangingCharacter: a character hanging from a rope of hinged segments. Arrows that cut the rope
// rescue it ("Rescued"); arrows that strike its body cost life ("Damage"); at zero life it dies
// and drops. Each rescue or death is reported to the level controller. A SpriteFlasher on the
// character's object blinks it from each hit until it has fallen. RopeGuard is a guard on a
// rope that absorbs one arrow and vanishes with it.
//
// Content contract: rope segments are tagged "Rope", carry a HingeJoint2D and sit two levels
// below the character's root; body parts tagged "Body" sit two levels below the root as well.

#include <functional>
#include <vector>

#include "level/toggle_sprite.h"
#include "platform/core/engine.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/sprite_renderer.h"

namespace vellaby {

class HangingCharacter : public Component {
  VELLABY_COMPONENT(HangingCharacter)

 public:
  HangingCharacter();

  Ref<HingeJoint2D> firstRope;
  Ref<GameObject> hpBar;
  Ref<SpriteRenderer> sp;
  std::vector<Sprite> damageSprites;
  std::vector<Ref<ToggleSprite>> lifeUis;
  bool isDead = false;
  bool isRescued = false;
  int damageCounting_ = -1;
  int curLife_ = 0;
  Ref<GameObject> body;

  void Describe(Fields& f) override;
  void Start() override;

  bool IsDead() const { return isDead; }
  int CurLife() const { return curLife_; }

  void Rescued();
  void Damage();
  void CheckStatus();
  void Dead();
  /// Waits 0.5 s of game time, then sets the body upright with its rotation frozen and runs `act`.
  Routine FallingCo(std::function<void()> act);
};

}  // namespace vellaby
