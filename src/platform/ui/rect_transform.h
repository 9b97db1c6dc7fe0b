#pragma once
// A widget's rectangle, kept beside its object's Transform. The parent's rectangle and the anchors
// give an anchor box; the rectangle is that box grown by `sizeDelta`, and its pivot sits at
// `anchoredPosition` from the pivot's point in the box. The Transform's local x/y follow: the
// object's origin is its pivot, so rotation and scale turn and grow the widget about the pivot.
//
// Units are those of the root canvas (reference pixels). A root canvas's own rectangle is the
// canvas size, centred on its pivot.

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <cstdint>

namespace vellaby {

class Canvas;

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Component {
  VELLABY_COMPONENT(RectTransform)
 public:
  void Describe(Fields& f) override;
  void Awake() override { Apply(); }
  void OnEnable() override { Apply(); }

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 v) { Set(anchorMin_, v); Apply(); }
  void SetAnchorMax(Vec2 v) { Set(anchorMax_, v); Apply(); }
  void SetAnchors(Vec2 min, Vec2 max) { Set(anchorMin_, min); Set(anchorMax_, max); Apply(); }
  void SetPivot(Vec2 v) { Set(pivot_, v); Apply(); }
  void SetAnchoredPosition(Vec2 v) { Set(anchoredPosition_, v); Apply(); }
  void SetSizeDelta(Vec2 v) { Set(sizeDelta_, v); Apply(); }
  /// Sets the size along one axis (0 x, 1 y) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  /// The rectangle in local coordinates (the pivot at the origin). Kept until something a
  /// rectangle reads changes (the world's layout revision or the screen size moves on), so a
  /// still interface reads it without walking up to its canvas.
  UiRect rect() const;
  Vec2 size() const { return rect().size(); }
  /// The size of the parent's rectangle (the canvas size for a root canvas's children).
  Vec2 parentSize() const;
  /// Writes the Transform's local x/y from the anchors; the layout pass calls it top-down.
  void Apply();

  /// The root canvas this widget draws in; null outside any canvas.
  Canvas* rootCanvas() const;
  /// Local coordinates to the root canvas's units (origin at its centre).
  Affine2 LocalToCanvas() const;
  /// Drawable pixels (y up) to local coordinates; false outside any canvas.
  bool ScreenToLocal(Vec2 pixels, Vec2& local) const;
  /// True when a drawable pixel position lies inside the rectangle.
  bool ContainsScreenPoint(Vec2 pixels) const;
  /// The rectangle's four corners in drawable pixels (bl, br, tr, tl).
  void ScreenCorners(Vec2 out[4]) const;

 private:
  /// Children and the canvas's layout read every field: a change calls for a layout.
  void Set(Vec2& field, Vec2 v) {
    if (field == v) return;
    field = v;
    Changed();
  }
  void Changed();

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};

  // rect() as last computed, and what it was computed against.
  mutable UiRect cachedRect_{};
  mutable uint64_t cachedRevision_ = ~uint64_t{0};
  mutable int cachedScreenW_ = -1, cachedScreenH_ = -1;
};

}  // namespace vellaby
