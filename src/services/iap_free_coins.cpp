#include "services/iap_free_coins.h"

#include "platform/online/analytics_events.h"
#include "platform/ui/button.h"
#include "progress/adjust_token.h"
#include "progress/config_controller.h"
#include "services/mediation_ads.h"

namespace vellaby {

void IAPFreeCoins::Start() {
  if (bonusAmountTxt) bonusAmountTxt->SetText(FormatN0(ConfigController::Ins()->config.iapFreeCoins));
  if (auto* button = gameObject()->GetComponent<Button>()) button->onClick.AddListener([this] { GetCoins(); });
}

void IAPFreeCoins::GetCoins() {
  // Counted on every press, whether or not an ad then shows.
  AnalyticsEvents::Current().TrackEvent(AdjustToken::shop_credit_videoads_conversion);
  MediationAds* ads = MediationAds::Ins();
  if (!ads) return;
  ads->type = RewardType::IAP_free_coins;
  ads->ShowRewardedAd();
}

std::string IAPFreeCoins::FormatN0(long long value) {
  // Through unsigned, so the most negative value has a magnitude too.
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

}  // namespace vellaby
