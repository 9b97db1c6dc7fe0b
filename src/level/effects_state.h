#pragma once
// What the state dump shows of the level's effects: the sprites blinking and the objects waiting
// to remove themselves. The camera and the pools report through their own controllers.

#include "platform/core/json.h"

namespace vellaby {

struct EffectsState {
  /// {"flashers": [{"object", "blinking", "flashAmount"}], "autoDestroy": [{"object",
  /// "disableOnly", "pending"}]}, over the active objects of the loaded scenes.
  static Json DumpMember();
};

}  // namespace vellaby
