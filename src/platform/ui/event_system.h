#pragma once
// The event system service: once a frame, right after input, it finds the topmost widget
// under the pointer and sends it pointer enter, exit, down, up, click, begin-drag, drag and
// end-drag. A press that turns into a drag of another object (a button inside a scroll view) is
// no longer a click.
//
// The pointer is cast again only when something that decides the hit changed: the pointer
// moved or was pressed or released, the screen, the world's layout revision (the hierarchy,
// rectangles, transforms under a canvas, canvas settings), or a raycast flag written as a field
// (`raycastTarget`, a group's `blocksRaycasts`). A widget that appears under a still pointer
// is entered on the next frame, as it would be if the pointer moved.
//
// Gameplay asks IsPointerOverGameObject() before taking a press as its own.
//
// Keys (and a controller's d-pad and A, which press them) move a focus between the widgets that
// can be pressed: an arrow key goes to the nearest widget that way, Tab to the next in reading
// order, Return or Space activates the focused one as a click would (and is then used up, so a
// key bound to another button does not fire too). Only widgets the pointer could reach count: a
// widget under a dialog cannot take the focus, and loses it when the layout changes and it is
// covered. A ring is drawn round the focused widget. Moving or pressing the pointer drops the
// focus; gameplay that reads the arrow keys holds the navigation while it does (Tab and Return
// still work then). Finding the
// widgets costs a world search and a cast per widget, made only when a focus key is pressed;
// the covered check is one cast when the layout revision changed with a widget focused.

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/render/renderer.h"
#include "platform/ui/pointer_events.h"

namespace vellaby {

class Canvas;
class Graphic;
class Selectable;

class EventSystem : public EngineSystem, public ScreenLayer {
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

  /// Root canvases that take part (they add themselves while enabled).
  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  /// Pointer casts made so far (a cast is skipped while nothing that decides it changed).
  uint64_t castCount() const { return casts_; }

  /// The widget with the keyboard focus, or null.
  Selectable* selected() const;
  GameObject* selectedObject() const { return selected_.Get(); }
  /// Gives `s` the focus (null drops it).
  void SetSelected(Selectable* s);
  /// While held, the arrows and Space are left to gameplay; Tab and Return still move the
  /// focus and press the focused widget. Taking the hold drops the focus.
  void SetNavigationHeld(bool held);
  bool navigationHeld() const { return navigationHeld_; }
  /// Widgets that can take the focus now: active, interactable, with a graphic the pointer
  /// could reach at its centre.
  std::vector<Selectable*> FocusCandidates() const;

  int layerOrder() const override;
  void Layout() override {}
  void Draw(RenderBackend& backend) override;

 private:
  /// The topmost widget under `pos`, cast again only if something that decides it changed.
  GameObject* CurrentHit(Vec2 pos, bool force);
  void ReadFlags(std::vector<uint8_t>& out) const;
  void Navigate();
  /// Moves the focus towards `dir` (a unit step on the screen), or on in reading order when
  /// `dir` is zero.
  void MoveFocus(Vec2 dir);
  void Activate(Selectable& s);
  bool Reachable(const Selectable& s) const;

  struct CastKey {
    Vec2 pos{};
    int width = 0, height = 0;
    uint64_t revision = 0;
    bool operator==(const CastKey&) const = default;
  };

  Engine& engine_;
  PointerEventData data_;
  Ref<GameObject> hovered_;
  Vec2 last_{};
  bool held_ = false;
  std::vector<Canvas*> canvases_;
  bool haveCast_ = false;
  CastKey castKey_;
  std::vector<uint8_t> castFlags_;
  Ref<GameObject> castHit_;
  uint64_t casts_ = 0;
  Ref<GameObject> selected_;
  uint64_t selectedRevision_ = 0;
  bool navigationHeld_ = false;
};

}  // namespace vellaby
