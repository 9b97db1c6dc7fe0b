/*
 * Turns a click on a strip of equally wide pages into a page index and scrolls there.
 */
#include "screens/scroll_view_content.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {

void ScrollViewContent::OnPointerClick(PointerEventData& e) {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  Vec2 local;
  if (!rt || !snapScroll || !rt->ScreenToLocal(e.position, local)) return;
  snapScroll->MoveToPage(PageAt(local.x, rt->rect().width, numItems));
}

int ScrollViewContent::PageAt(float localX, float width, int numItems) {
  if (numItems <= 0 || width <= 0) return 0;
  // With width 900 and 3 items a page is 300 wide, so x 650 gives 2.17, cut to page 2.
  return static_cast<int>(localX / (width / static_cast<float>(numItems)));
}

}  // namespace vellaby
