/*
 * Sets the bar's direction and value before the base scroll update, and its handle size after it.
 */
#include "screens/fixed_bar_scroll_rect.h"

#include "platform/ui/scrollbar.h"

namespace vellaby {

void FixedBarScrollRect::LateUpdate() {
  Scrollbar* bar = verticalScrollbar.Get();
  if (bar) {
    bar->SetDirection(SlideDirection::BottomToTop);
    if (!beginTrigger) bar->SetValue(1);
  }
  ScrollRect::LateUpdate();
  // Comes last so that the base update cannot override it.
  if (bar) bar->SetSize(kHandleSize);
}

}  // namespace vellaby
