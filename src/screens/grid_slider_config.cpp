/*
 * Copies the settings one for one onto a grid, replacing what it had. Padding is not among them:
 * the slider's LayOut reads that from the page's own grid.
 */
#include "screens/grid_slider_config.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/grid_layout_group.h"

namespace vellaby {

void GridSliderConfig::ApplyTo(GridLayoutGroup& grid) const {
  grid.cellSize = cellSize;
  grid.spacing = spacing;
  grid.startCorner = startCorner;
  grid.startAxis = startAxis;
  grid.childAlignment = childAlignment;
  grid.constraint = constraint;
  grid.constraintCount = constraintCount;
}

}  // namespace vellaby
