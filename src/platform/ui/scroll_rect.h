#pragma once
// A scroll view: the player drags `content` inside `viewport` (its own rectangle when not set),
// horizontally and/or vertically. Past the edges it stretches back elastically (or is clamped);
// let go, it glides on with its velocity, slowing by `decelerationRate` per second. Runs on
// real time, so it scrolls while the game is paused.
//
// The normalised position is 0 at the left (bottom) of the content and 1 at its right (top).

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  VELLABY_COMPONENT(ScrollRect)
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  UIEvent<> onValueChanged;
  UIEvent<> onBeginDrag;
  UIEvent<> onEndDrag;

  void Describe(Fields& f) override;
  void Start() override;
  void LateUpdate() override;

  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  bool dragging() const { return dragging_; }
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
  Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vec2 v) { SetNormalized(0, v.x); SetNormalized(1, v.y); }
  void StopMovement() { velocity_ = {}; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

  /// What the view's bounds are kept under: the layout revision and the screen size.
  struct Stamp {
    uint64_t revision = ~uint64_t{0};
    int w = -1, h = -1;
    bool operator==(const Stamp&) const = default;
  };
  Stamp Now() const;
  /// Whether the content stands where it stood relative to the view when `then` was taken
  /// (Now() then): nothing a layout reads has changed since, and the view and the content tell
  /// the layout of their moves. A view at rest answers from this without measuring anything.
  bool UnmovedSince(const Stamp& then) const { return then == Now() && BoundsKept(); }

 protected:
  /// Moves the scrollbars to the content; subclasses may set them up around it.
  void UpdateScrollbars(Vec2 offset);

 private:
  RectTransform* View() const;
  /// The content's and the view's bounds in the view's local units.
  void Bounds(UiRect& view, UiRect& contentBox) const;
  /// Whether the bounds kept from the last Bounds() still hold: nothing a layout reads has
  /// changed since, and the view and the content move the layout revision when they move.
  bool BoundsKept() const;
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentPosition(Vec2 p);
  void SetNormalized(int axis, float v);
  bool LocalCursor(Vec2 pixels, Vec2& out) const;

  Vec2 velocity_{};
  bool dragging_ = false;
  // Bounds() as last computed, and the stamp LateUpdate last found the view at rest under.
  mutable UiRect keptView_{}, keptBox_{};
  mutable Stamp keptStamp_{};
  // The hierarchy revision under which the view and the content were last found watched up to
  // their canvas (a transform once watched stays so), and which two they were.
  mutable uint64_t watchedRevision_ = ~uint64_t{0};
  mutable HandleId watchedView_{}, watchedContent_{};
  Stamp restStamp_{};
  Vec2 pointerStart_{};
  Vec2 contentStart_{};
  Vec2 prevPosition_{};
  ListenerId hBarListener_ = 0, vBarListener_ = 0;
  bool updatingBars_ = false;
};

template <>
struct EnumNames<ScrollRect::MovementType> {
  static constexpr std::array<std::string_view, 3> names{"Unrestricted", "Elastic", "Clamped"};
};

}  // namespace vellaby
