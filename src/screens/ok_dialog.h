#pragma once
// OkDialog: a notice with one button. Content binds the button to the message "OnOkClick"; the
// code that opens it may fill onOkClick.

#include <functional>

#include "screens/dialog.h"

namespace vellaby {

class OkDialog : public Dialog {
  VELLABY_COMPONENT(OkDialog)
 public:
  OkDialog();

  std::function<void()> onOkClick;

  /// Runs onOkClick if set, then closes.
  virtual void OnOkClick();
};

}  // namespace vellaby
