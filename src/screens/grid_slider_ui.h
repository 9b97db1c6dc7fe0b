#pragma once

#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "screens/grid_slider_config.h"
#include "screens/grid_slider_page_ui.h"

namespace vellaby {

/// The parts of a slider dialog, set by content beside it.
class GridSliderUI : public Component {
  VELLABY_COMPONENT(GridSliderUI)
 public:
  GridSliderConfig configs;
  Ref<GridSliderPageUI> page;
  Ref<RectTransform> main;
  Ref<RectTransform> mask;
  Ref<Button> nextPageBtn, prevPageBtn, closeBtn;

  void Describe(Fields& f) override;
};

}  // namespace vellaby
