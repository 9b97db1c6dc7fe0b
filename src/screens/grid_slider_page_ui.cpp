/*
 * Measures a page from its grid's rectangle, each frame and also on demand from the slider's
 * LayOut, which waits for `with` to rise above zero.
 */
#include "screens/grid_slider_page_ui.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {

void GridSliderPageUI::Describe(Fields& f) {
  f("pageContent", pageContent);
  f("withOffset", withOffset);
  f("heightOffset", heightOffset);
}

void GridSliderPageUI::Measure() {
  GridLayoutGroup* grid = pageContent.Get();
  RectTransform* rt = grid ? grid->gameObject()->GetComponent<RectTransform>() : nullptr;
  // Without a grid or rectangle the last size stays, which is zero at first.
  if (!rt) return;
  const Vec2 size = rt->size();
  with = size.x + withOffset;
  height = size.y + heightOffset;
}

}  // namespace vellaby
