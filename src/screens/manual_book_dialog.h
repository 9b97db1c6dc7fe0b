#pragma once

#include "screens/dialog.h"

namespace vellaby {

class ManualBookDialog : public Dialog {
  VELLABY_COMPONENT(ManualBookDialog)
 public:
  void Show() override;
  void Close() override;

 private:
  bool m_closing = false;
};

}  // namespace vellaby
