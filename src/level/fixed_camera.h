#pragma once
// FixedCamera: a marker that content puts on a camera that stays where it is; it does nothing.

#include "platform/core/component.h"

namespace vellaby {

class FixedCamera : public Component {
  VELLABY_COMPONENT(FixedCamera)
};

}  // namespace vellaby
