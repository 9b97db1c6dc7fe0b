#pragma once
// The event system service: once a frame, in the animation phase, it finds the topmost widget
// under the pointer and sends it pointer enter, exit, down, up, click, begin-drag, drag and
// end-drag. A press that turns into a drag of another object (a button inside a scroll view) is
// no longer a click.
//
// Gameplay asks IsPointerOverGameObject() before taking a press as its own.

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/pointer_events.h"

namespace vellaby {

class Graphic;

class EventSystem : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;

  /// The current engine's event system.
  static EventSystem& current();

  /// Pixels the pointer must move while held before a drag begins.
  float dragThreshold = 10;

  /// Raycast targets under a drawable pixel position, topmost first.
  std::vector<Graphic*> RaycastAll(Vec2 pixels) const;
  /// The topmost raycast target's object under a position, or null.
  GameObject* Raycast(Vec2 pixels) const;
  /// True when the pointer is over a widget that takes the pointer.
  bool IsPointerOverGameObject() const;

  GameObject* hovered() const { return hovered_.Get(); }
  const PointerEventData& pointer() const { return data_; }

  void AfterInput() override;
  /// Handles the current pointer state now (the frame calls this right after input).
  void Process();

 private:
  Engine& engine_;
  PointerEventData data_;
  Ref<GameObject> hovered_;
  Vec2 last_{};
  bool held_ = false;
};

}  // namespace vellaby
