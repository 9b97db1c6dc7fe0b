#pragma once
// AdsRewardedRepeating: the repeating reward offer, the daily gift's twin with its own period and
// `bonus_`. Content binds what its button does: "GetRewarded" only tests availability,
// "MedalRewarded" pays whatever the timer says, and "TakeOffer" (the home screen's button) pays
// only while the offer is available.

#include "screens/timed_gift.h"

namespace vellaby {

class AdsRewardedRepeating : public TimedGift {
  VELLABY_COMPONENT(AdsRewardedRepeating)
 public:
  AdsRewardedRepeating();

  Ref<GameObject> videoAdsIcon;
  int bonus_ = 0;

  void Describe(Fields& f) override;
  int Bonus() const override { return bonus_; }
  Transform* Icon() const override { return videoAdsIcon ? &videoAdsIcon->transform() : nullptr; }
  /// Pays without testing availability.
  void MedalRewarded() { PayReward(); }
  /// Whether the offer is available; nothing more.
  bool GetRewarded();
  void SkillRewarded() {}
  void TakeOffer() {
    if (GetRewarded()) MedalRewarded();
  }
};

}  // namespace vellaby
