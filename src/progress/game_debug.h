#pragma once
// GameDebug: a debug hook that opens every theme and level. Nothing in the game calls it;
// content may bind it to a debug control.

#include "platform/core/engine.h"

namespace vellaby {

class GameDebug : public Component {
  VELLABY_COMPONENT(GameDebug)

 public:
  /// Unlocks every theme and level of the catalogue, keeping earned stars, and saves once.
  static void UnlockAll();
};

}  // namespace vellaby
