#pragma once
// A scrollbar: a handle of `size` (0 to 1 of the track) at `value` (0 to 1), dragged by the
// player or set by a scroll view. onValueChanged tells of the player's drags only; a value set
// from code raises nothing.

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slide_direction.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler {
  VELLABY_COMPONENT(Scrollbar)
 public:
  using Direction = SlideDirection;

  Ref<RectTransform> handleRect;
  UIEvent<float> onValueChanged;

  void Describe(Fields& f) override;
  void OnEnable() override;

  Direction direction() const { return direction_; }
  void SetDirection(Direction d) { direction_ = d; UpdateVisuals(); }
  float value() const { return value_; }
  /// Clamps into 0..1 and moves the handle; raises no event.
  void SetValue(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float s);

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  RectTransform* Track() const;
  Direction direction_ = Direction::LeftToRight;
  float value_ = 0;
  float size_ = 0.2f;
  float grabOffset_ = 0;  // from the handle's centre to the pointer, along the axis
};

}  // namespace vellaby
