#pragma once
// Sheep: grazes until an arrow hits it, then bolts along the world x axis for the rest of the
// level ("Run" on its animator; a negative moveSpeed runs left).

#include "platform/anim/animator.h"
#include "platform/core/engine.h"

namespace vellaby {

class Sheep : public Component {
  VELLABY_COMPONENT(Sheep)

 public:
  Sheep();

  float moveSpeed = 3;
  bool hited = false;
  Ref<Animator> anim;

  void Describe(Fields& f) override { f("moveSpeed", moveSpeed); }
  void Awake() override;
  void Update() override;
  void Damage();
};

}  // namespace vellaby
