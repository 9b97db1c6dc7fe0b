#pragma once
// IAPFreeCoins: the free-coins button. Each press is reported as a conversion and asks for a
// rewarded ad that pays the fixed free-coins amount; when there is none to show, the player is
// told why.

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace vellaby {

class IAPFreeCoins : public Component {
  VELLABY_COMPONENT(IAPFreeCoins)

 public:
  /// Shows the amount a watched ad pays; may be absent.
  Ref<Text> bonusAmountTxt;

  void Describe(Fields& f) override { f("bonusAmountTxt", bonusAmountTxt); }
  void Start() override;
  /// Bound to the button's click.
  void GetCoins();
};

}  // namespace vellaby
