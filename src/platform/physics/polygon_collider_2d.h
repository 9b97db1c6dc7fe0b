#pragma once

#include "platform/physics/collider_2d.h"

namespace vellaby {

/// A closed outline of `points` (local space, before the offset); concave outlines are split
/// into convex pieces.
class PolygonCollider2D final : public Collider2D {
  VELLABY_COMPONENT(PolygonCollider2D)
 public:
  void Describe(Fields& f) override;
  void LocalShapes(std::vector<Shape>& out) const override;

  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace vellaby
