#pragma once

#include "platform/physics/collider_2d.h"

namespace vellaby {

/// A rectangle of `size` centred on the offset.
class BoxCollider2D final : public Collider2D {
  VELLABY_COMPONENT(BoxCollider2D)
 public:
  void Describe(Fields& f) override;
  void LocalShapes(std::vector<Shape>& out) const override;

  Vec2 size() const { return size_; }
  void SetSize(Vec2 size);

 private:
  Vec2 size_{1, 1};
};

}  // namespace vellaby
