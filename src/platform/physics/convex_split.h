#pragma once
// Splits a simple polygon outline into convex pieces that Box2D can take (at most 8 corners).

#include <vector>

#include "platform/core/math.h"

namespace vellaby {

/// Pieces in counter-clockwise order. A convex outline of up to 8 corners comes back whole;
/// others are cut into triangles by ear clipping. Degenerate outlines give no pieces.
std::vector<std::vector<Vec2>> SplitConvex(std::vector<Vec2> outline);

/// Twice the signed area: positive for counter-clockwise outlines.
float SignedArea2(const std::vector<Vec2>& outline);

}  // namespace vellaby
