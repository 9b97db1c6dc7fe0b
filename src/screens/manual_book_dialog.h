#pragma once
// ManualBookDialog: the archer's manual, a page of topic buttons laid out by content; each opens
// its topic book over the manual. In a level it keeps the level paused while it is open.

#include "screens/dialog.h"

namespace vellaby {

class ManualBookDialog : public Dialog {
  VELLABY_COMPONENT(ManualBookDialog)
 public:
  void Show() override;
  void Close() override;
};

}  // namespace vellaby
