#pragma once
// WindMill: turns about its own z axis for ever, sweeping away what its sails carry (arrows
// stuck in them ride round). DirectRight false turns it the other way.

#include "platform/core/engine.h"

namespace vellaby {

class WindMill : public Component {
  VELLABY_COMPONENT(WindMill)

 public:
  bool DirectRight = true;
  /// Degrees per second; the first frame gives it the sign of DirectRight.
  float speed = 40;

  void Describe(Fields& f) override {
    f("DirectRight", DirectRight);
    f("speed", speed);
  }
  void Awake() override;
  void Start() override;
  void Update() override;
};

}  // namespace vellaby
