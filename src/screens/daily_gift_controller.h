#pragma once
// DailyGiftController: the home screen's gift of coins, once a period. Content binds the gift
// button to "OpenGift"; the coins of one gift are `medalBonus_`.

#include "screens/timed_gift.h"

namespace vellaby {

class DailyGiftController : public TimedGift {
  VELLABY_COMPONENT(DailyGiftController)
 public:
  DailyGiftController();

  Ref<GameObject> giftIcon;
  int medalBonus_ = 0;

  void Describe(Fields& f) override;
  int Bonus() const override { return medalBonus_; }
  Transform* Icon() const override { return giftIcon ? &giftIcon->transform() : nullptr; }
  /// Pays the gift when it is available; otherwise nothing.
  void OpenGift();
  /// The "gift" member of the state dump: the home screen's gift; null without one.
  static Json DumpMember();
};

}  // namespace vellaby
