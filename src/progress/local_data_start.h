#pragma once
// LocalDataStart: the start-up of a signed-out run. It puts the locally stored record (or
// first-run defaults) in place on its first frame and marks the player data ready, so the
// loading scene may go on. It sits in the data-transfer scene where the sign-in services will
// take its place.

#include "platform/core/engine.h"

namespace vellaby {

class LocalDataStart : public Component {
  VELLABY_COMPONENT(LocalDataStart)

 public:
  void Start() override;
};

}  // namespace vellaby
