#pragma once
// FixedBarScrollRect: a scroll view whose vertical bar reads bottom to top with a fixed handle size
// of 0.2, held at the top (value 1) unless `beginTrigger` is set.

#include "platform/ui/scroll_rect.h"

namespace vellaby {

class FixedBarScrollRect : public ScrollRect {
  VELLABY_COMPONENT(FixedBarScrollRect)
 public:
  bool beginTrigger = false;
  static constexpr float kHandleSize = 0.2f;

  void Describe(Fields& f) override {
    ScrollRect::Describe(f);
    f("beginTrigger", beginTrigger);
  }
  void LateUpdate() override;
};

}  // namespace vellaby
