#pragma once
// TimedGift: a repeating offer that pays coins, with a countdown while it waits and a pulsing
// icon while it is available: the base of the daily gift and of the reward offer. The pulse
// starts only when the offer is checked (one second after the first frame), so an offer whose
// countdown runs out meanwhile stays still but can be taken all the same.

#include "platform/render/sprite.h"
#include "progress/repeating_action.h"
#include "screens/timer_text.h"

namespace vellaby {

class TimedGift : public RepeatingAction {
 public:
  Ref<GameObject> timer;
  Ref<TimerText> timerText;
  Sprite medalIcon;
  RoutineId scaleBlink_ = 0;

  void Start() override;
  void UpdateAction() override;

  /// The most seconds a countdown is set to (about 194 days): the most its float holds to the
  /// second. A longer wait (a clock moved far back) still lasts as long; only its display stops.
  static constexpr long long kLongestCountdown = 1LL << 24;

  /// The coins of one payout.
  virtual int Bonus() const = 0;
  /// The icon that pulses.
  virtual Transform* Icon() const = 0;

  /// Pays the bonus, shows the reward pop-up over the current dialog's place, stamps the
  /// action and shows the countdown of the next period.
  void PayReward();
  /// "x1,500 Coins".
  static std::string RewardMessage(int bonus);
  bool Pulsing() const { return scaleBlink_ != 0; }
  /// {"available", "countdown" (seconds shown, or null while hidden), "pulsing"}.
  Json DumpState() const;

 protected:
  void DescribeGift(Fields& f);
};

}  // namespace vellaby
