#pragma once
// LevelAutoDestroy: from its first frame, removes its object after `destroyAfterTime` seconds of
// game time: deactivates it with `onlyDeactivated`, destroys it otherwise.

#include "platform/core/component.h"

namespace vellaby {

class LevelAutoDestroy : public Component {
  VELLABY_COMPONENT(LevelAutoDestroy)

 public:
  bool onlyDeactivated = false;
  float destroyAfterTime = 3;

  void Describe(Fields& f) override;
  void Start() override;

 private:
  Routine RemoveLater();
};

}  // namespace vellaby
