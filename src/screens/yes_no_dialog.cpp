/*
 * Runs the callback of the chosen answer, if one is set, and calls Close only after it returns.
 */
#include "screens/yes_no_dialog.h"

namespace vellaby {

YesNoDialog::YesNoDialog() {
  Listen("OnYesClick", &YesNoDialog::OnYesClick);
  Listen("OnNoClick", &YesNoDialog::OnNoClick);
}

void YesNoDialog::OnYesClick() {
  if (onYesClick) onYesClick();
  Close();
}

void YesNoDialog::OnNoClick() {
  if (onNoClick) onNoClick();
  Close();
}

}  // namespace vellaby
