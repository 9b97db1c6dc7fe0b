/*
 * Declares a component that acts only through its collision callback.
 */
#pragma once

#include "platform/core/component.h"

namespace vellaby {

class RopeGuard : public Component {
  VELLABY_COMPONENT(RopeGuard)

 public:
  void OnCollisionEnter2D(const Collision2D& c) override;
};

}  // namespace vellaby
