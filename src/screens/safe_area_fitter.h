#pragma once
// SafeAreaFitter: anchors its rectangle to the part of the screen no system UI covers, once,
// when made. A desktop window covers none, so there it fills the screen.

#include "platform/ui/rect_transform.h"

namespace vellaby {

class SafeAreaFitter : public Component {
  VELLABY_COMPONENT(SafeAreaFitter)
 public:
  void Awake() override;
};

}  // namespace vellaby
