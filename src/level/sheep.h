#pragma once
// Sheep: grazes until an arrow hits it, then bolts along the world x axis for the rest of the
// level ("Run" on its animator; a negative moveSpeed runs left). Once it has run clean out of
// the camera's view on the side it is heading for, it is gone from the level: its object is
// removed (with any arrow stuck in it) and the state dump says it ran off.

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace vellaby {

class Sheep : public Component {
  VELLABY_COMPONENT(Sheep)

 public:
  Sheep();

  float moveSpeed = 3;
  bool wasHit = false;
  Ref<Animator> anim;

  void Describe(Fields& f) override { f("moveSpeed", moveSpeed); }
  void Awake() override;
  void Update() override;
  void Damage();

 private:
  /// True once the sheep is wholly past the main camera's view on the side it runs to.
  bool RanOffTheLevel() const;
};

}  // namespace vellaby
