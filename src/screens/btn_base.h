#pragma once
// BtnBase: a component that answers its own object's button. Subclasses override OnButtonClick.

#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace vellaby {

class BtnBase : public Component {
  VELLABY_COMPONENT(BtnBase)
 public:
  Ref<Button> button;

  void Start() override;
  virtual void OnButtonClick() {}
};

}  // namespace vellaby
