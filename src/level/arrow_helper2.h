#pragma once
// ArrowHelper2: the double helper archer. Struck by an arrow, it releases two arrows in exactly
// opposite directions, the first the way it was facing.

#include "level/arrow_helper.h"

namespace vellaby {

class ArrowHelper2 : public Component {
  VELLABY_COMPONENT(ArrowHelper2)

 public:
  ArrowHelper2();

  bool rotate = false;
  /// Degrees per second.
  float speedRotate = 50;
  float fireForce = 850;
  Prefab arrow;
  Ref<GameObject> obj;
  Ref<GameObject> obj2;

  void Describe(Fields& f) override;
  void Awake() override;
  void Update() override;
  void Damage();
  Routine WaitAndFire(float time);

 private:
  bool m_struck = false;
};

}  // namespace vellaby
