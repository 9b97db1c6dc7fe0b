#pragma once
// OpenDialogBtn: a button that opens a dialog of a type content sets, under a show rule content
// sets (pause, settings, the manual book...).

#include "screens/button_base.h"
#include "screens/dialog_type.h"

namespace vellaby {

class OpenDialogBtn : public ButtonBase {
  VELLABY_COMPONENT(OpenDialogBtn)
 public:
  DialogType dialogType = DialogType::YesNo;
  ShowType dialogShow = ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE;

  void Describe(Fields& f) override {
    f("dialogType", dialogType);
    f("dialogShow", dialogShow);
  }
  void OnButtonClick() override;
};

}  // namespace vellaby
