/*
 * Keeps the grid's settings as public fields that are written directly, with no setter to record
 * an edit. SettingsChanged therefore finds edits by comparing Current() with the private snapshot
 * seen_. The tables at the end give the enum values their names.
 */
#pragma once
// Lays children out in a grid of equal cells, filling from a start corner along a start axis.

#include <array>
#include <string_view>

#include "platform/core/math.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/text_anchor.h"

namespace vellaby {

class GridLayoutGroup : public LayoutGroup {
  VELLABY_COMPONENT(GridLayoutGroup)
 public:
  // The order carries meaning: SetLayout takes value % 2 as right and value / 2 as lower, so
  // LowerLeft, 2, splits into 0 and 1.
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  RectOffset padding;
  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  Constraint constraint = Constraint::Flexible;
  // Read only under the two fixed constraints, where values below 1 count as 1.
  int constraintCount = 2;

  void Describe(Fields& f) override;
  void SetLayout() override;
  bool SettingsChanged() override;
  /// Columns and rows the children take with the current settings and size.
  void CellCounts(int childCount, int& columns, int& rows) const;

 private:
  // A new setting that affects layout must also go into operator== and Current(), or editing it
  // will not be noticed.
  struct Settings {
    RectOffset padding;
    Vec2 cellSize, spacing;
    Corner startCorner;
    Axis startAxis;
    TextAnchor childAlignment;
    Constraint constraint;
    int constraintCount;
    bool operator==(const Settings& o) const {
      return padding.left == o.padding.left && padding.right == o.padding.right &&
             padding.top == o.padding.top && padding.bottom == o.padding.bottom &&
             cellSize == o.cellSize && spacing == o.spacing && startCorner == o.startCorner &&
             startAxis == o.startAxis && childAlignment == o.childAlignment &&
             constraint == o.constraint && constraintCount == o.constraintCount;
    }
  };
  Settings Current() const {
    return {padding, cellSize, spacing, startCorner, startAxis, childAlignment, constraint,
            constraintCount};
  }
  // Declared after the settings because members initialise in declaration order, and Current()
  // reads them.
  Settings seen_ = Current();
};

template <>
struct EnumNames<GridLayoutGroup::Corner> {
  static constexpr std::array<std::string_view, 4> names{"UpperLeft", "UpperRight", "LowerLeft",
                                                         "LowerRight"};
};
template <>
struct EnumNames<GridLayoutGroup::Axis> {
  static constexpr std::array<std::string_view, 2> names{"Horizontal", "Vertical"};
};
template <>
struct EnumNames<GridLayoutGroup::Constraint> {
  static constexpr std::array<std::string_view, 3> names{"Flexible", "FixedColumnCount",
                                                         "FixedRowCount"};
};

}  // namespace vellaby
