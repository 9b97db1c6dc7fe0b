/*
 * Hooks the Button on the same object to the virtual OnButtonClick; without a Button nothing is
 * hooked.
 */
#include "screens/btn_base.h"

#include "platform/core/game_object.h"

namespace vellaby {

void BtnBase::Start() {
  button = gameObject()->GetComponent<Button>();
  if (Button* b = button.Get()) {
    Ref<BtnBase> self(this);
    b->onClick.AddListener([self] {
      if (self) self->OnButtonClick();
    });
  }
}

}  // namespace vellaby
