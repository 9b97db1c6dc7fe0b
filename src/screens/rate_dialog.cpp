/*
 * Closes through the base's yes first, then saves the rated mark even if the store page did not
 * open, since RateGame only logs that failure.
 */
#include "screens/rate_dialog.h"

#include "platform/online/analytics_events.h"
#include "progress/adjust_token.h"
#include "progress/game_data.h"
#include "screens/scene_utils.h"

namespace vellaby {

void RateDialog::OnYesClick() {
  YesNoDialog::OnYesClick();
  AnalyticsEvents::Current().TrackEvent(AdjustToken::rateus_open);
  SceneUtils::RateGame();
  GameData* data = GameData::Ins();
  data->prefData.userRated = 1;
  data->SaveData();
}

}  // namespace vellaby
