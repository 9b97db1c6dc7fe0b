/*
 * Places one arrow at the helper's position and local angles when struck, then launches it with
 * fireForce.
 */
#include "level/arrow_helper.h"

#include "platform/core/log.h"

namespace vellaby {

void ArrowHelper::PlaceArrows() {
  const Vec3 rot = transform().localEulerAngles();
  obj = PlaceArrow(arrow, transform().position(), rot);
  Log::Info("ArrowHelper rotation ({:.1f}, {:.1f}, {:.1f})", rot.x, rot.y, rot.z);
}

void ArrowHelper::LaunchArrows() { Launch(obj.Get(), fireForce); }

}  // namespace vellaby
