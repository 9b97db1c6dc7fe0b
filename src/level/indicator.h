/*
 * Swaps one image's sprite to show an on or off state; no image, no effect.
 */
#pragma once

#include "platform/ui/image.h"

namespace vellaby {

class Indicator : public Component {
  VELLABY_COMPONENT(Indicator)

 public:
  Ref<Image> imgCmp;
  Sprite activeSp;
  Sprite inactiveSp;

  void Describe(Fields& f) override;
  void UpdateUI(bool active);
};

}  // namespace vellaby
