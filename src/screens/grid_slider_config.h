/*
 * Holds the slider's grid settings, by default 100 by 100 cells filled from the upper left along
 * the horizontal axis. Describe binds them to content names and ApplyTo writes them to a grid, so
 * a new setting has to be added to both.
 */
#pragma once

#include "platform/ui/grid_layout_group.h"

namespace vellaby {

/// The grid settings copied onto every page's grid.
struct GridSliderConfig {
  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  GridLayoutGroup::Corner startCorner = GridLayoutGroup::Corner::UpperLeft;
  GridLayoutGroup::Axis startAxis = GridLayoutGroup::Axis::Horizontal;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  GridLayoutGroup::Constraint constraint = GridLayoutGroup::Constraint::Flexible;
  int constraintCount = 2;

  void Describe(Fields& f) {
    f("cellSize", cellSize);
    f("spacing", spacing);
    f("startCorner", startCorner);
    f("startAxis", startAxis);
    f("childAlignment", childAlignment);
    f("constraint", constraint);
    f("constraintCount", constraintCount);
  }
  void ApplyTo(GridLayoutGroup& grid) const;
};

}  // namespace vellaby
