#pragma once
// AutoDestroy: removes its object a while after it is enabled: destroys it, or with
// `disableOnly` just deactivates it (for copies that are kept and used again). Deactivating the
// object before the time is up cancels the removal; enabled again, it starts a new delay. With
// `isOverride` nothing starts on its own and content calls DestroyTrigger when it wants.

#include "platform/core/component.h"

namespace vellaby {

class AutoDestroy : public Component {
  VELLABY_COMPONENT(AutoDestroy)

 public:
  AutoDestroy();

  bool disableOnly = false;
  /// Seconds of game time.
  float delay = 0;
  bool isOverride = false;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Removes the object `delay` seconds of game time from now (a call before replaces the pending one).
  void DestroyTrigger();
  /// Deactivates the object now.
  void Disable();
  /// Whether a removal is waiting for its time.
  bool pending() const { return pending_ != 0; }

 private:
  Routine RemoveLater(float seconds, bool deactivateOnly);
  RoutineId pending_ = 0;
};

}  // namespace vellaby
