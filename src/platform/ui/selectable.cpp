/*
 * Works out which state a pressable widget is in and tints its target graphic to match. Pointer
 * and focus calls only set flags, and ApplyState derives the colour from them, from the widget's
 * own switch and from the canvas groups above it.
 */
#include "platform/ui/selectable.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas_group.h"

namespace vellaby {

void Selectable::Describe(Fields& f) {
  f("interactable", interactable_);
  f("targetGraphic", targetGraphic);
  f("colors", colors);
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::OnDisable() {
  // Forgets hover, press and focus, so the widget does not come back highlighted or pressed when
  // enabled again.
  hovered_ = pressed_ = focused_ = false;
  if (targetGraphic) targetGraphic->SetStateTint(Color::White());
}

const std::vector<CanvasGroup*>& Selectable::Groups() const {
  const uint64_t now = gameObject()->world().hierarchyRevision();
  // The bare pointers are good only for the hierarchy revision they were gathered under.
  if (groupsRevision_ != now) {
    groups_.clear();
    for (GameObject* o = gameObject(); o; o = o->parent())
      if (auto* g = o->GetComponent<CanvasGroup>()) groups_.push_back(g);
    groupsRevision_ = now;
  }
  return groups_;
}

bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  if (!gameObject()) return true;
  for (CanvasGroup* g : Groups())
    if (g->enabled() && !g->interactable) return false;
  return true;
}

Selectable::State Selectable::state() const {
  // The order is the precedence: disabled hides a press, and a press hides hover or focus.
  if (!IsInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (hovered_ || focused_) return State::Highlighted;
  return State::Normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
  // Decided at the moment of the press, so a widget unblocked while held does not turn pressed.
  pressed_ = IsInteractable();
  ApplyState();
}

void Selectable::ApplyState() {
  Graphic* target = targetGraphic.Get();
  if (!target) return;
  Color c;
  switch (state()) {
    case State::Normal: c = colors.normalColor; break;
    case State::Highlighted: c = colors.highlightedColor; break;
    case State::Pressed: c = colors.pressedColor; break;
    case State::Disabled: c = colors.disabledColor; break;
  }
  float m = colors.colorMultiplier;
  // Alpha is multiplied too: with a multiplier of 1.5 the default disabled colour goes from 0.75
  // to 1 after clamping, and its alpha from 0.5 to 0.75.
  target->SetStateTint({mathf::Clamp01(c.r * m), mathf::Clamp01(c.g * m),
                               mathf::Clamp01(c.b * m), mathf::Clamp01(c.a * m)});
}

}  // namespace vellaby
