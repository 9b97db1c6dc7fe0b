/*
 * Binds the slider's parts to their content names; GridSliderDialog copies them in Awake, so later
 * changes here do not reach it.
 */
#include "screens/grid_slider_ui.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace vellaby {

void GridSliderUI::Describe(Fields& f) {
  f("configs", configs);
  f("page", page);
  f("main", main);
  f("mask", mask);
  f("nextPageBtn", nextPageBtn);
  f("prevPageBtn", prevPageBtn);
  f("closeBtn", closeBtn);
}

}  // namespace vellaby
