#pragma once
// YesNoDialog: a question with two answers. Content binds its buttons to the messages
// "OnYesClick" and "OnNoClick"; the code that opens it fills the callbacks.

#include <functional>

#include "screens/dialog.h"

namespace vellaby {

class YesNoDialog : public Dialog {
  VELLABY_COMPONENT(YesNoDialog)
 public:
  YesNoDialog();

  std::function<void()> onYesClick;
  std::function<void()> onNoClick;

  /// Runs onYesClick if set, then closes.
  virtual void OnYesClick();
  virtual void OnNoClick();
};

}  // namespace vellaby
