#pragma once
// SelfDestroy: removes its object a delay after it is enabled, in game time; deactivation drops
// the pending removal and enabling again starts a new delay. Effect templates (a bomb's blast)
// use it to clear themselves away.

#include "platform/core/engine.h"

namespace vellaby {

class SelfDestroy : public Component {
  VELLABY_COMPONENT(SelfDestroy)

 public:
  /// Seconds of game time.
  float delay = 1;

  void Describe(Fields& f) override { f("delay", delay); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine DestroyAfter(float seconds);
  RoutineId m_pending{};
};

}  // namespace vellaby
