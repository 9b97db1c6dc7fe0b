#pragma once

#include "level/gui_manager.h"
#include "platform/ui/pointer_events.h"
#include "screens/scroll_view_content.h"
#include "screens/snap_scroll_rect.h"

namespace vellaby {

class ScrollViewContent : public Component, public IPointerClickHandler {
  VELLABY_COMPONENT(ScrollViewContent)
 public:
  Ref<SnapScrollRect> snapScroll;
  int numItems = 1;

  void Describe(Fields& f) override {
    f("snapScroll", snapScroll);
    f("numItems", numItems);
  }
  void OnPointerClick(PointerEventData& e) override;
  /// The page under a local x of the rectangle (truncated towards zero).
  static int PageAt(float localX, float width, int numItems);
};

}  // namespace vellaby
