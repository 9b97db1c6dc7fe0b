#pragma once
// CompanionBird: the little bird that keeps the archer company. It rests at its starting place, rises
// while the bow is drawn (five times the pull, at most moveSpeed a frame) and glides back once the
// shot is gone, in its parent's local coordinates. Animator bools "FlyingUP" and "Rest".

#include "level/bow_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace vellaby {

class CompanionBird : public Component {
  VELLABY_COMPONENT(CompanionBird)

 public:
  Ref<BowManager> chac;
  /// Local units a frame while rising (not scaled by time).
  float moveSpeed = 0.05f;
  Ref<Animator> anim_;
  Vec3 startingPos_;
  float movingStep_ = 0;
  float prevStep_ = 0;

  /// Local units a frame while gliding back.
  static constexpr float kReturnStep = 0.1f;
  /// How near the start, in local units, it settles to rest.
  static constexpr float kRestDistance = 0.05f;

  void Describe(Fields& f) override {
    f("chac", chac);
    f("moveSpeed", moveSpeed);
  }
  void Awake() override;
  void Update() override;

  bool FlyingUp() const { return flyingUp_; }
  bool Resting() const { return rest_; }

 private:
  void SetFlags(bool flyingUp, bool rest);
  bool flyingUp_ = false;
  bool rest_ = false;
  bool reported_ = false;
};

}  // namespace vellaby
