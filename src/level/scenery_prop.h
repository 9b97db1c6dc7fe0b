#pragma once
// SceneryProp: a piece of a level's scenery placed as a prop (a rock, a bush, a fence). It has
// no body and takes no part in play; it reports itself so the state dump lists what a level's
// scenery holds beside the props that act.

#include "platform/core/engine.h"

namespace vellaby {

class SceneryProp : public Component {
  VELLABY_COMPONENT(SceneryProp)

 public:
  void Awake() override;
};

}  // namespace vellaby
