#pragma once
// UserRateController: the repeating prompt to rate the game. Content binds onActionReached to
// "ShowRateDialog"; the prompt stays away once the player has rated (userRated 1) and while
// another dialog is open.

#include "progress/repeating_action.h"

namespace vellaby {

class UserRateController : public RepeatingAction {
  VELLABY_COMPONENT(UserRateController)
 public:
  UserRateController();
  void ShowRateDialog();
};

}  // namespace vellaby
