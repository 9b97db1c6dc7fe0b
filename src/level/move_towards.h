#pragma once
// MoveTowards: a point moved towards a target by at most a step, landing on it rather than
// overshooting, as patrols and the companion bird move.

#include "platform/core/math.h"

namespace vellaby {

inline Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep) {
  const Vec3 d = to - from;
  const float len = d.Length();
  if (len <= maxStep || len == 0) return to;
  return from + d * (maxStep / len);
}

}  // namespace vellaby
