/*
 * Passes pointer events on to the tab's controller, with itself as the tab concerned.
 * TabController::Init sets controller_, and while that is empty the events do nothing.
 */
#include "screens/tab_button.h"

#include "screens/tab_content.h"
#include "screens/tab_controller.h"

namespace vellaby {

void TabButton::Describe(Fields& f) {
  f("content", content);
  f("tabImage", tabImage);
  f("btnText", btnText);
}

void TabButton::OnPointerDown(PointerEventData&) {
  if (TabController* c = controller_.Get()) c->OnTabSelected(this);
}
void TabButton::OnPointerEnter(PointerEventData&) {
  if (TabController* c = controller_.Get()) c->OnTabEnter(this);
}
void TabButton::OnPointerExit(PointerEventData&) {
  if (TabController* c = controller_.Get()) c->OnTabExit(this);
}

}  // namespace vellaby
