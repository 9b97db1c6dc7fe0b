/*
 * Places two copies of one arrow at the helper's position, the second turned half a circle about
 * z, and launches both with the same force.
 */
#include "level/double_arrow_helper.h"

namespace vellaby {

void DoubleArrowHelper::PlaceArrows() {
  const Vec3 pos = transform().position();
  const Vec3 rot = transform().localEulerAngles();
  obj = PlaceArrow(arrow, pos, rot);
  obj2 = PlaceArrow(arrow, pos, rot);
  if (GameObject* back = obj2.Get()) {
    Vec3 e = back->transform().localEulerAngles();
    // Facing 270 gives 450, the same direction as 90.
    e.z = mathf::WrapAngle(e.z + 180);
    back->transform().SetLocalEulerAngles(e);
  }
}

void DoubleArrowHelper::LaunchArrows() {
  Launch(obj.Get(), fireForce);
  Launch(obj2.Get(), fireForce);
}

}  // namespace vellaby
