/*
 * Shows the configured coin amount on the button and turns each press into an analytics event
 * followed by a request for a rewarded ad.
 */
#include "services/iap_free_coins.h"

#include "platform/online/analytics_events.h"
#include "platform/ui/button.h"
#include "progress/adjust_token.h"
#include "progress/config_controller.h"
#include "progress/number_text.h"
#include "services/mediation_ads.h"

namespace vellaby {

void IAPFreeCoins::Start() {
  if (bonusAmountTxt) bonusAmountTxt->SetText(FormatN0(ConfigController::Ins()->config.iapFreeCoins));
  if (auto* button = gameObject()->GetComponent<Button>()) button->onClick.AddListener([this] { GetCoins(); });
}

void IAPFreeCoins::GetCoins() {
  // Counted on every press, whether or not an ad then shows.
  AnalyticsEvents::Current().TrackEvent(AdjustToken::shop_credit_videoads_conversion);
  MediationAds* ads = MediationAds::Find();
  if (!ads) {
    MediationAds::TellPlayer(AdNotice::kUnavailable);
    return;
  }
  // Set before the ad is requested, because ShowRewardedAd takes no argument saying which reward
  // it is for.
  ads->type = RewardType::IAP_free_coins;
  ads->ShowRewardedAd();
}

}  // namespace vellaby
