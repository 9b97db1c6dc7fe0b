/*
 * Answers the "ShowRateDialog" message by asking for the rating dialog unless the player has
 * already rated; a content error raised by showing it is logged and goes no further.
 */
#include "screens/user_rate_controller.h"

#include "platform/core/content_error.h"
#include "platform/core/log.h"
#include "progress/game_data.h"
#include "screens/dialog_db.h"

namespace vellaby {

UserRateController::UserRateController() {
  Listen("ShowRateDialog", &UserRateController::ShowRateDialog);
}

void UserRateController::ShowRateDialog() {
  if (GameData::Ins()->prefData.userRated == 1) return;
  try {
    DialogDB::Ins()->Show(DialogType::RateGame, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
}

}  // namespace vellaby
