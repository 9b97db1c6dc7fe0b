#pragma once
// ArrowHelper: a helper archer. It may turn in place; when one of the player's arrows strikes
// it, it vanishes and 0.05 s later releases a fresh arrow the way it was facing, then is gone.
// The released arrow is an ordinary Arrow (a template with belongHelper set): it cuts ropes,
// hurts characters, sets off bombs and reports to the level controller, at no cost to the player.

#include "level/arrow_helper_base.h"

namespace vellaby {

class ArrowHelper : public ArrowHelperBase {
  VELLABY_COMPONENT(ArrowHelper)

 protected:
  void PlaceArrows() override;
  void LaunchArrows() override;
};

}  // namespace vellaby
