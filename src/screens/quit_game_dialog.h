#pragma once
// The home screen's back key: FirstSceneController asks QuitGameDialog whether to leave.

#include "platform/core/component.h"
#include "screens/yes_no_dialog.h"

namespace vellaby {

class QuitGameDialog : public YesNoDialog {
  VELLABY_COMPONENT(QuitGameDialog)
 public:
  /// Binds yes to Quit and no to PlayOn, replacing whatever was there.
  void Start() override;
  /// Ends the application (at the end of this frame).
  void Quit();
  void PlayOn();
};

}  // namespace vellaby
