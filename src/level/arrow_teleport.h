#pragma once
// ArrowTeleport: a teleport target (tagged "Teleport", a trigger circle). The arrow that enters
// it is used up, and the archer in play moves to the target's position; the target is then gone.
// Place it where the archer is to stand: its position is the archer's new feet.

#include "platform/core/engine.h"

namespace vellaby {

class ArrowTeleport : public Component {
  VELLABY_COMPONENT(ArrowTeleport)

 public:
  ArrowTeleport();
  void Awake() override;
  void Damage();
};

}  // namespace vellaby
