#pragma once
// ButtonBase: a component that answers its own object's button. Subclasses override OnButtonClick.

#include "platform/core/component.h"
#include "platform/ui/button.h"

namespace vellaby {

class ButtonBase : public Component {
  VELLABY_COMPONENT(ButtonBase)
 public:
  Ref<Button> button;

  void Start() override;
  virtual void OnButtonClick() {}
};

}  // namespace vellaby
