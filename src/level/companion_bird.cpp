/*
 * Each frame the bow's state picks the bird's move: up while dragging, still while firing,
 * otherwise back to the start recorded in Awake. Update settles both flags before its single call
 * to SetFlags, so the animator never sees an in-between value.
 */
#include "level/companion_bird.h"

#include <cmath>

#include "level/level_props.h"
#include "level/move_towards.h"

namespace vellaby {

void CompanionBird::Awake() {
  anim_ = gameObject()->GetComponent<Animator>();
  startingPos_ = transform().localPosition();
  LevelProps::Report(*this, "resting");
}

void CompanionBird::SetFlags(bool flyingUp, bool rest) {
  // The animator hears only changes: the flags are looked up by name.
  const bool changed = !reported_ || flyingUp != flyingUp_ || rest != rest_;
  if (!changed) return;
  // Until the first report both bools are sent, even when they equal the fields' initial false.
  if (anim_ && (!reported_ || flyingUp != flyingUp_)) anim_->SetBool("FlyingUP", flyingUp);
  if (anim_ && (!reported_ || rest != rest_)) anim_->SetBool("Rest", rest);
  flyingUp_ = flyingUp;
  rest_ = rest;
  reported_ = true;
  LevelProps::Report(*this, rest ? "resting" : flyingUp ? "flying up" : "returning");
}

void CompanionBird::Update() {
  BowManager* bow = chac.Get();
  if (!bow) return;
  movingStep_ = std::fabs(bow->Distance()) * 5;
  bool flyingUp = flyingUp_;
  bool rest = rest_;
  Vec3 p = transform().localPosition();
  if (bow->IsFiring()) {
    // the shot is leaving: hold where it is
  } else if (bow->IsDragging()) {
    // A pull of 0.4 puts the target 2 units above the start, 40 frames away at the default
    // moveSpeed.
    p = MoveTowards(p, {p.x, startingPos_.y + movingStep_, p.z}, moveSpeed);
    transform().SetLocalPosition(p);
    flyingUp = true;
    rest = false;
  } else {
    p = MoveTowards(p, {p.x, startingPos_.y, startingPos_.z}, kReturnStep);
    transform().SetLocalPosition(p);
    flyingUp = false;
    rest = false;
  }
  // Overrides the false set by the glide branch, so a bird already home stays resting. The
  // distance ignores z, which the snap restores too.
  if (Vec2::Distance(p.xy(), startingPos_.xy()) <= kRestDistance && !bow->IsDragging()) {
    rest = true;
    transform().SetLocalPosition(startingPos_);
  }
  SetFlags(flyingUp, rest);
}

}  // namespace vellaby
