/*
 * Supplies a single circle at the offset and has it reshaped whenever the radius is set.
 */
#include "platform/physics/circle_collider_2d.h"

#include <string>

#include "platform/core/fields.h"

namespace vellaby {

void CircleCollider2D::Describe(Fields& f) {
  Collider2D::Describe(f);
  f("radius", radius_);
  f.Check(radius_ >= 0, "radius", "must not be negative");
  f.Check(radius_ <= kMaxColliderExtent, "radius",
          "must be at most " + std::to_string(static_cast<int>(kMaxColliderExtent)) + " units");
}

void CircleCollider2D::LocalShapes(std::vector<Shape>& out) const {
  // Describe handles radius_ without SetRadius's clamp, so it is repeated here; a NaN also fails
  // the test and becomes 0.
  out.push_back({Shape::Kind::Circle, {}, offset(), radius_ > 0 ? radius_ : 0.0f});
}

void CircleCollider2D::SetRadius(float radius) {
  radius_ = radius > 0 ? radius : 0.0f;
  GeometryChanged();
}

}  // namespace vellaby
