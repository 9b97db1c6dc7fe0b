/*
 * Binds the repeating offer's messages to their handlers and tests its timer through SceneUtils,
 * on top of the fields TimedGift describes.
 */
#include "screens/ads_rewarded_repeating.h"

#include "screens/scene_utils.h"

namespace vellaby {

AdsRewardedRepeating::AdsRewardedRepeating() {
  Listen("MedalRewarded", &AdsRewardedRepeating::MedalRewarded);
  Listen("GetRewarded", [this](const MessageArg&) { GetRewarded(); });
  Listen("SkillRewarded", &AdsRewardedRepeating::SkillRewarded);
  Listen("TakeOffer", &AdsRewardedRepeating::TakeOffer);
}

void AdsRewardedRepeating::Describe(Fields& f) {
  DescribeGift(f);
  f("videoAdsIcon", videoAdsIcon);
  f("m_bonus", bonus_);
}

bool AdsRewardedRepeating::GetRewarded() {
  // The true makes an offer that has no stamp yet available at once.
  return SceneUtils::IsActionAvailable(actionName, repeatRateSeconds, true);
}

}  // namespace vellaby
