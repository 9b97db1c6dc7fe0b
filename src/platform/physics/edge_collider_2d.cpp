/*
 * Turns a list of points into separate edge segments, each shifted by the offset, and has them
 * rebuilt when the list is replaced.
 */
#include "platform/physics/edge_collider_2d.h"

#include "platform/core/fields.h"

namespace vellaby {

void EdgeCollider2D::Describe(Fields& f) {
  Collider2D::Describe(f);
  f("points", points_);
  CheckColliderPoints(f, points_, kMaxEdgePoints);
}

void EdgeCollider2D::LocalShapes(std::vector<Shape>& out) const {
  // Three points give two edges; none or one gives no shape.
  for (size_t i = 1; i < points_.size(); ++i)
    out.push_back({Shape::Kind::Edge, {points_[i - 1] + offset(), points_[i] + offset()}, {}, 0});
}

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  GeometryChanged();
}

}  // namespace vellaby
