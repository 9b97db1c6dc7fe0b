/*
 * Sets the bar's direction and value before the base class's LateUpdate and the handle size after
 * it, so the fixed size is written last.
 */
#include "screens/scroll_rect_fix.h"

#include "platform/ui/scrollbar.h"

namespace vellaby {

void ScrollRect_Fix::LateUpdate() {
  Scrollbar* bar = verticalScrollbar.Get();
  if (bar) {
    bar->SetDirection(SlideDirection::BottomToTop);
    if (!beginTrigger) bar->SetValue(1);
  }
  ScrollRect::LateUpdate();
  if (bar) bar->SetSize(kHandleSize);
}

}  // namespace vellaby
