#pragma once
// Fades a widget and everything under it together, and can take it out of the pointer's reach.

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace vellaby {

class CanvasGroup : public Component {
  VELLABY_COMPONENT(CanvasGroup)
 public:
  void Describe(Fields& f) override {
    f("alpha", alpha_);
    f("interactable", interactable);
    f("blocksRaycasts", blocksRaycasts);
  }
  float alpha() const { return alpha_; }
  /// Kept within 0..1.
  void SetAlpha(float a) { alpha_ = a < 0 ? 0 : a > 1 ? 1 : a; }
  bool interactable = true;
  bool blocksRaycasts = true;

 private:
  float alpha_ = 1;
};

}  // namespace vellaby
