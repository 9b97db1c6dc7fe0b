#pragma once
// MyButton: the base of buttons that act on their own object's button widget.
// ButtonGotoScene: a button (and optionally a key) that changes the scene.

#include "platform/input/input.h"
#include "screens/button_base.h"
#include "screens/my_button.h"

namespace vellaby {

class ButtonGotoScene : public MyButton {
  VELLABY_COMPONENT(ButtonGotoScene)
 public:
  int sceneIndex = 0;
  bool useScreenFader = false;
  bool useKeyCode = false;
  KeyCode keyCode = KeyCode::None;

  void Describe(Fields& f) override {
    f("sceneIndex", sceneIndex);
    f("useScreenFader", useScreenFader);
    f("useKeyCode", useKeyCode);
    f("keyCode", keyCode);
  }
  void OnButtonClick() override;
  /// The key acts as a click, but not while a dialog is current (the dialog has the key then).
  void Update() override;
};

}  // namespace vellaby
