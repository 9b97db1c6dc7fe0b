#pragma once
// ScrollRect_Fix: a scroll view whose vertical bar reads bottom to top with a fixed handle size
// of 0.2, held at the top (value 1) unless `beginTrigger` is set.

#include "platform/ui/scroll_rect.h"

namespace vellaby {

class ScrollRect_Fix : public ScrollRect {
  VELLABY_COMPONENT(ScrollRect_Fix)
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
