#pragma once
// The base of widgets the player presses: interactable or not, and a colour tint over its target
// graphic for each state (normal, highlighted under the pointer or with the keyboard focus,
// pressed, disabled).

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"

namespace vellaby {

class CanvasGroup;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.93f, 0.93f, 0.93f, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.75f, 0.75f, 0.75f, 0.5f};
  float colorMultiplier = 1;
  void Describe(Fields& f) {
    f("normalColor", normalColor);
    f("highlightedColor", highlightedColor);
    f("pressedColor", pressedColor);
    f("disabledColor", disabledColor);
    f("colorMultiplier", colorMultiplier);
  }
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override { ApplyState(); }
  void OnDisable() override;
  void LateUpdate() override { ApplyState(); }

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; ApplyState(); }
  /// Interactable itself and under no canvas group that says otherwise.
  bool IsInteractable() const;
  State state() const;

  void OnPointerEnter(PointerEventData&) override { hovered_ = true; ApplyState(); }
  void OnPointerExit(PointerEventData&) override { hovered_ = false; ApplyState(); }
  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override { pressed_ = false; ApplyState(); }
  /// Set by the event system when the widget takes or loses the keyboard focus.
  void SetFocused(bool on) { focused_ = on; ApplyState(); }
  bool focused() const { return focused_; }

 protected:
  void ApplyState();
  bool interactable_ = true;
  bool hovered_ = false;
  bool pressed_ = false;
  bool focused_ = false;

 private:
  /// The canvas groups on this object and above it, found again when the hierarchy changes:
  /// the state is worked out every frame, the groups seldom move.
  const std::vector<CanvasGroup*>& Groups() const;
  mutable std::vector<CanvasGroup*> groups_;
  mutable uint64_t groupsRevision_ = 0;
};

}  // namespace vellaby
