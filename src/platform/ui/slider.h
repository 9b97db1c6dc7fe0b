#pragma once
// A slider: a value between minValue and maxValue (0 to 1 by default) set by pressing or dragging
// along it; the fill grows to the value and the handle sits at it. onValueChanged tells of the
// player's moves only: a value set from code (a dialog showing the current volume) raises
// nothing, so showing a setting can never change it.

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slide_direction.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class Slider : public Selectable, public IDragHandler {
  VELLABY_COMPONENT(Slider)
 public:
  using Direction = SlideDirection;

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  UIEvent<float> onValueChanged;

  void Describe(Fields& f) override;
  void OnEnable() override;

  float value() const { return value_; }
  /// Clamps (and rounds, with wholeNumbers) and moves the fill and handle; raises no event.
  void SetValue(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float n) { SetValue(FromNormalized(n)); }

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  void Set(float v, bool notify);
  float FromNormalized(float n) const { return minValue + (maxValue - minValue) * n; }
  void UpdateVisuals();
  void UpdateFromPointer(Vec2 pixels);
  float value_ = 0;
};

}  // namespace vellaby
