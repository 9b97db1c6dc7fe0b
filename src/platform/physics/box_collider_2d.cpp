/*
 * Turns a size and an offset into one four-cornered polygon, and has the fixtures rebuilt when the
 * size changes.
 */
#include "platform/physics/box_collider_2d.h"

#include <cmath>
#include <string>

#include "platform/core/fields.h"

namespace vellaby {

void BoxCollider2D::Describe(Fields& f) {
  Collider2D::Describe(f);
  f("size", size_);
  // A NaN fails this comparison too.
  f.Check(size_.x >= 0 && size_.y >= 0, "size", "width and height must not be negative");
  f.Check(size_.x <= kMaxColliderExtent && size_.y <= kMaxColliderExtent, "size",
          "width and height must be at most " +
              std::to_string(static_cast<int>(kMaxColliderExtent)) + " units");
}

void BoxCollider2D::LocalShapes(std::vector<Shape>& out) const {
  // SetSize does not check signs, so they are dropped here. Size (2, 4) at offset (1, 0) gives
  // corners (0, -2), (2, -2), (2, 2), (0, 2).
  const Vec2 h{std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f};
  const Vec2 o = offset();
  out.push_back({Shape::Kind::Polygon,
                 {o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y}, o + Vec2{-h.x, h.y}},
                 {},
                 0});
}

void BoxCollider2D::SetSize(Vec2 size) {
  size_ = size;
  GeometryChanged();
}

}  // namespace vellaby
