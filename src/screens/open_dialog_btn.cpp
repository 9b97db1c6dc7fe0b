/*
 * Forwards a click to the shared DialogDB with the button's two settings.
 */
#include "screens/open_dialog_btn.h"

#include "screens/dialog_db.h"

namespace vellaby {

void OpenDialogBtn::OnButtonClick() { DialogDB::Ins()->Show(dialogType, dialogShow); }

}  // namespace vellaby
