#pragma once
// ButtonKey: a key that presses the button on its object (Return for the home screen's Play),
// only while no dialog is current: an open dialog has the keyboard then.

#include "platform/input/input.h"
#include "screens/button_base.h"

namespace vellaby {

class ButtonKey : public ButtonBase {
  VELLABY_COMPONENT(ButtonKey)
 public:
  KeyCode keyCode = KeyCode::Return;

  void Describe(Fields& f) override { f("keyCode", keyCode); }
  void Update() override;
};

}  // namespace vellaby
