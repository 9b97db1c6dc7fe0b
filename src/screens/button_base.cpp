/*
 * Finds the Button on the same object at start and routes its clicks to the virtual OnButtonClick.
 */
#include "screens/button_base.h"

#include "platform/core/game_object.h"

namespace vellaby {

void ButtonBase::Start() {
  button = gameObject()->GetComponent<Button>();
  if (Button* b = button.Get()) {
    // The listener tests a Ref, so a click after this component is gone does nothing.
    Ref<ButtonBase> self(this);
    b->onClick.AddListener([self] {
      if (self) self->OnButtonClick();
    });
  }
}

}  // namespace vellaby
