#pragma once
// A button: a click while it is interactable raises onClick.

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class Button : public Selectable, public IPointerClickHandler {
  VELLABY_COMPONENT(Button)
 public:
  UIEvent<> onClick;

  void Describe(Fields& f) override {
    Selectable::Describe(f);
    f("onClick", onClick);
  }
  void OnPointerClick(PointerEventData&) override {
    if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
  }
};

}  // namespace vellaby
