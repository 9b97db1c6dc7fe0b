/*
 * A separate component type that takes all its behaviour from ButtonBase.
 */
#pragma once

#include "screens/button_base.h"

namespace vellaby {

class MyButton : public ButtonBase {
  VELLABY_COMPONENT(MyButton)
};

}  // namespace vellaby
