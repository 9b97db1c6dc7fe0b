#pragma once
// Arranges the active children of its object; the canvas's layout pass calls SetLayout parents
// first, so a group sees its own final size.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace vellaby {

class RectTransform;

/// Space kept free inside a group's rectangle.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  void Describe(Fields& f) {
    f("left", left);
    f("right", right);
    f("top", top);
    f("bottom", bottom);
  }
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public Component {
 public:
  virtual void SetLayout() = 0;
  /// True when the group's own settings changed since it was last asked; the canvas lays out
  /// again only then (or when a rectangle or the hierarchy changed). A group that cannot tell
  /// says yes, and is laid out every frame.
  virtual bool SettingsChanged() { return true; }

 protected:
  /// Active children with a rectangle, in order.
  std::vector<RectTransform*> LaidOutChildren() const;
  /// Places a child along an axis (0 x, 1 y) at `pos` from the group's left or top edge.
  static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
};

}  // namespace vellaby
