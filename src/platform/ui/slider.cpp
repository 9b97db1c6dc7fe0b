/*
 * Holds a value between two limits and shows it through the anchors of a fill and a handle, either
 * of which may be absent. Pointer input becomes a fraction of the track, then a value, and goes
 * through Set with notification; other callers use Set silently.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/core/game_object.h"

namespace vellaby {

void Slider::Describe(Fields& f) {
  Selectable::Describe(f);
  f("fillRect", fillRect);
  f("handleRect", handleRect);
  f("direction", direction);
  f("minValue", minValue);
  f("maxValue", maxValue);
  f("wholeNumbers", wholeNumbers);
  f("value", value_);
  f("onValueChanged", onValueChanged);
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Brings a value that was loaded or set outside the limits back into range, without an event.
  Set(value_, false);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  return mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::Set(float v, bool notify) {
  // The limits may be given in descending order, and the fraction still works: from 10 to 0, value
  // 7.5 gives -2.5 / -10 = 0.25.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  float nv = std::isfinite(v) ? mathf::Clamp(v, lo, hi) : lo;
  if (wholeNumbers) nv = std::round(nv);
  bool changed = nv != value_;
  value_ = nv;
  // Redrawn even when the value is unchanged, since the limits and direction are public and may
  // have changed.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  const int axis = SlideAxis(direction);
  const bool rev = SlideReversed(direction);
  const float n = normalizedValue();
  if (fillRect) {
    Vec2 amin{0, 0}, amax{1, 1};
    float& lo = axis == 0 ? amin.x : amin.y;
    float& hi = axis == 0 ? amax.x : amax.y;
    // A reversed fill grows from the far end: 0.3 covers 0.7 to 1.
    if (rev) lo = 1 - n;
    else hi = n;
    fillRect->SetAnchors(amin, amax);
  }
  if (handleRect) {
    Vec2 amin{0, 0}, amax{1, 1};
    float at = rev ? 1 - n : n;
    // Both anchors meet at one point, so along this axis the handle's length comes from its
    // sizeDelta alone.
    if (axis == 0) amin.x = amax.x = at;
    else amin.y = amax.y = at;
    handleRect->SetAnchors(amin, amax);
  }
}

void Slider::UpdateFromPointer(Vec2 pixels) {
  // The track is the area the handle (or else the fill) moves in.
  RectTransform* track = nullptr;
  for (auto* r : {handleRect.Get(), fillRect.Get()})
    if (r && r->gameObject()->parent())
      if ((track = r->gameObject()->parent()->GetComponent<RectTransform>())) break;
  if (!track) track = gameObject()->GetComponent<RectTransform>();
  Vec2 local;
  if (!track || !track->ScreenToLocal(pixels, local)) return;
  UiRect r = track->rect();
  const int axis = SlideAxis(direction);
  float len = axis == 0 ? r.width : r.height;
  if (len <= 0) return;
  float n = mathf::Clamp01(((axis == 0 ? local.x - r.x : local.y - r.y)) / len);
  Set(FromNormalized(SlideReversed(direction) ? 1 - n : n), true);
}

void Slider::OnPointerDown(PointerEventData& e) {
  // The base class records the press and tints the widget before the value jumps to the pointer.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) UpdateFromPointer(e.position);
}

}  // namespace vellaby
