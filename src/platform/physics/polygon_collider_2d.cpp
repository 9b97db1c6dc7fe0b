/*
 * Keeps a polygon outline in local space and hands it to the collider code as a single shape,
 * shifted by the current offset; replacing the points reports a geometry change.
 */
#include "platform/physics/polygon_collider_2d.h"

#include "platform/core/fields.h"

namespace vellaby {

void PolygonCollider2D::Describe(Fields& f) {
  Collider2D::Describe(f);
  f("points", points_);
  CheckColliderPoints(f, points_, kMaxPolygonPoints);
}

void PolygonCollider2D::LocalShapes(std::vector<Shape>& out) const {
  Shape s{Shape::Kind::Polygon, {}, {}, 0};
  for (Vec2 p : points_) s.points.push_back(p + offset());
  out.push_back(std::move(s));
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  GeometryChanged();
}

}  // namespace vellaby
