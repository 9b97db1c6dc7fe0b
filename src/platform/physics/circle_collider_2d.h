#pragma once

#include "platform/physics/collider_2d.h"

namespace vellaby {

/// A circle around the offset. Its radius may change every step (a growing blast): the fixture
/// is reshaped in place, so bodies already inside are not entered again.
class CircleCollider2D final : public Collider2D {
  VELLABY_COMPONENT(CircleCollider2D)
 public:
  void Describe(Fields& f) override;
  void LocalShapes(std::vector<Shape>& out) const override;

  float radius() const { return radius_; }
  /// Metres in the object's local space; negative values count as 0.
  void SetRadius(float radius);

 private:
  float radius_ = 0.5f;
};

}  // namespace vellaby
