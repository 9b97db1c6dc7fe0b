#pragma once

#include "platform/ui/grid_layout_group.h"

namespace vellaby {

/// One page: its grid of items and the size it measures every frame.
class GridSliderPageUI : public Component {
  VELLABY_COMPONENT(GridSliderPageUI)
 public:
  /// The grid that holds the page's items.
  Ref<GridLayoutGroup> pageContent;
  float withOffset = 0;
  float heightOffset = 0;
  /// Measured: the content's width plus withOffset, its height plus heightOffset.
  float with = 0;
  float height = 0;

  void Describe(Fields& f) override;
  void Update() override { Measure(); }
  void Measure();
};

}  // namespace vellaby
