#pragma once
// OutOfCoinsDialog: shown when the coins do not cover a purchase. It pauses the game behind it
// and offers coins for watching a rewarded advertisement (the payout and its pop-up come from
// the advertising controller, which also tells the player when no video can play). Content binds
// the free-coins button to "GetFreeCoins".

#include "screens/dialog.h"

namespace vellaby {

class OutOfCoinsDialog : public Dialog {
  VELLABY_COMPONENT(OutOfCoinsDialog)
 public:
  OutOfCoinsDialog();

  /// Sets the time scale to 0 and shows the dialog.
  void Show() override;
  void GetFreeCoins();
  /// Sets the time scale back to 1 and closes the dialog.
  void Close() override;
};

}  // namespace vellaby
