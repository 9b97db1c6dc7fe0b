#pragma once

#include "platform/physics/collider_2d.h"

namespace vellaby {

/// An open line through `points` (local space, before the offset), solid from both sides.
class EdgeCollider2D final : public Collider2D {
  VELLABY_COMPONENT(EdgeCollider2D)
 public:
  void Describe(Fields& f) override;
  void LocalShapes(std::vector<Shape>& out) const override;

  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);

 private:
  std::vector<Vec2> points_{{-0.5f, 0.0f}, {0.5f, 0.0f}};
};

}  // namespace vellaby
