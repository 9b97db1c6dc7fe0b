#pragma once
// RateDialog: asks the player to rate the game. Yes sends them to the store page and marks the
// save record so the prompt does not come back.

#include "screens/yes_no_dialog.h"

namespace vellaby {

class RateDialog : public YesNoDialog {
  VELLABY_COMPONENT(RateDialog)
 public:
  void Show() override { YesNoDialog::Show(); }
  /// Closes, reports the rating visit, opens the store page and saves userRated 1.
  void OnYesClick() override;
  void OnNoClick() override { YesNoDialog::OnNoClick(); }
};

}  // namespace vellaby
