/*
 * Shows a value and a handle size, both kept within 0 to 1, by placing the handle's anchors inside
 * its track. Dragging reverses that mapping to get a value from the pointer, and is the path that
 * asks Set to notify listeners.
 */
#include "platform/ui/scrollbar.h"

#include <cmath>

#include "platform/core/game_object.h"

namespace vellaby {

void Scrollbar::Describe(Fields& f) {
  Selectable::Describe(f);
  f("handleRect", handleRect);
  f("direction", direction_);
  f("value", value_);
  f("size", size_);
  f("onValueChanged", onValueChanged);
}

void Scrollbar::OnEnable() {
  Selectable::OnEnable();
  UpdateVisuals();
}

void Scrollbar::SetSize(float s) {
  size_ = mathf::Clamp01(s);
  UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
  float nv = std::isfinite(v) ? mathf::Clamp01(v) : 0.0f;
  bool changed = nv != value_;
  // Value and handle are updated before the event, so a listener that reads the bar sees the new
  // state.
  value_ = nv;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(value_);
}

void Scrollbar::UpdateVisuals() {
  if (!handleRect) return;
  const int axis = SlideAxis(direction_);
  float v = SlideReversed(direction_) ? 1 - value_ : value_;
  // The handle's low edge travels only the space the handle leaves free: value 0.5 with size 0.2
  // spans 0.4 to 0.6, and value 1 ends exactly at 1.
  float lo = v * (1 - size_);
  Vec2 amin{0, 0}, amax{1, 1};
  if (axis == 0) {
    amin.x = lo;
    amax.x = lo + size_;
  } else {
    amin.y = lo;
    amax.y = lo + size_;
  }
  handleRect->SetAnchors(amin, amax);
}

RectTransform* Scrollbar::Track() const {
  // Anchors are relative to the parent, so the handle's parent is the track whenever it has a
  // rectangle.
  if (handleRect && handleRect->gameObject()->parent())
    if (auto* t = handleRect->gameObject()->parent()->GetComponent<RectTransform>()) return t;
  return gameObject()->GetComponent<RectTransform>();
}

void Scrollbar::OnBeginDrag(PointerEventData& e) {
  grabOffset_ = 0;
  RectTransform* track = Track();
  Vec2 local;
  if (!handleRect || !track || !track->ScreenToLocal(e.pressPosition, local)) return;
  // Grabbing the handle off-centre keeps that spot under the pointer.
  const int axis = SlideAxis(direction_);
  UiRect r = track->rect();
  float len = axis == 0 ? r.width : r.height;
  float v = SlideReversed(direction_) ? 1 - value_ : value_;
  float centre = (axis == 0 ? r.x : r.y) + len * (v * (1 - size_) + size_ * 0.5f);
  float p = axis == 0 ? local.x : local.y;
  // A press outside the handle leaves the offset at 0, so dragging centres the handle on the
  // pointer.
  if (std::fabs(p - centre) <= len * size_ * 0.5f) grabOffset_ = p - centre;
}

void Scrollbar::OnDrag(PointerEventData& e) {
  if (!IsInteractable()) return;
  RectTransform* track = Track();
  Vec2 local;
  if (!track || !track->ScreenToLocal(e.position, local)) return;
  const int axis = SlideAxis(direction_);
  UiRect r = track->rect();
  float len = axis == 0 ? r.width : r.height;
  float free = len * (1 - size_);
  if (free <= 0) return;
  // This is the handle's low edge measured from the track's start. Pointer at 60 on a track of 100
  // with size 0.2 gives 50, and 50 / 80 gives 0.625.
  float p = (axis == 0 ? local.x - r.x : local.y - r.y) - grabOffset_ - len * size_ * 0.5f;
  float v = mathf::Clamp01(p / free);
  Set(SlideReversed(direction_) ? 1 - v : v, true);
}

}  // namespace vellaby
