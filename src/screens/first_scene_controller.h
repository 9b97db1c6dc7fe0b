#pragma once

#include "platform/core/component.h"

namespace vellaby {

/// Placed by content on the home screen: Escape with no dialog current asks whether to quit.
class FirstSceneController : public Component {
  VELLABY_COMPONENT(FirstSceneController)
 public:
  void Update() override;
};

}  // namespace vellaby
