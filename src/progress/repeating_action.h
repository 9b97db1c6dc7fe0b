#pragma once
// RepeatingAction: an offer that comes back on a timer (the daily gift, the reward offer, the
// rate prompt). One second after its first frame it makes sure the action has a stamp (the
// first run is due `inTimeSeconds` from then) and checks it once: the base check stamps an
// available action and raises onActionReached. It does not check again until it is made anew.

#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class RepeatingAction : public Component {
  VELLABY_COMPONENT(RepeatingAction)
 public:
  std::string actionName;
  /// Seconds after its last run at which the action is available again.
  int repeatRateSeconds = 1;
  /// Seconds from the first run on this device until the action is first available.
  int inTimeSeconds = 0;
  UIEvent<> onActionReached;

  void Describe(Fields& f) override;
  void Start() override;
  /// The check; the kinds of action replace it.
  virtual void UpdateAction();

  /// The delayed first run: the stamp if missing, then UpdateAction. Public for tests.
  void FirstRun();

  static constexpr float kFirstCheckDelay = 1.0f;
};

}  // namespace vellaby
