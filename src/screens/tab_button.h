#pragma once
// TabButton: one tab of a TabController; pointer down selects it, enter and exit hover it.

#include "platform/ui/image.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/text.h"

namespace vellaby {

class TabContent;
class TabController;

class TabButton : public Component,
                  public IPointerDownHandler,
                  public IPointerEnterHandler,
                  public IPointerExitHandler {
  VELLABY_COMPONENT(TabButton)
 public:
  Ref<TabContent> content;
  Ref<Image> tabImage;
  Ref<Text> btnText;
  Ref<TabController> controller_;

  void Describe(Fields& f) override;
  void OnPointerDown(PointerEventData&) override;
  void OnPointerEnter(PointerEventData&) override;
  void OnPointerExit(PointerEventData&) override;
};

}  // namespace vellaby
