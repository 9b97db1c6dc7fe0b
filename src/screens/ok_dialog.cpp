/*
 * Runs the opener's optional callback while the dialog is still open, then closes.
 */
#include "screens/ok_dialog.h"

namespace vellaby {

OkDialog::OkDialog() { Listen("OnOkClick", &OkDialog::OnOkClick); }

void OkDialog::OnOkClick() {
  if (onOkClick) onOkClick();
  Close();
}

}  // namespace vellaby
