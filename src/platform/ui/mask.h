#pragma once
// Clips the widgets under it to its rectangle (axis-aligned on screen), for drawing and for the
// pointer alike.

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace vellaby {

class Mask : public Component {
  VELLABY_COMPONENT(Mask)
 public:
  void Describe(Fields& f) override { f("showMaskGraphic", showMaskGraphic); }
  /// Whether the mask's own graphic draws (it clips either way).
  bool showMaskGraphic = true;
};

}  // namespace vellaby
