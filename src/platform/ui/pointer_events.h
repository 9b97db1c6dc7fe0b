#pragma once
// Pointer events a widget component receives by deriving from the handler it needs. The event
// system sends each to the first object, from the hit widget up through its parents, that has a
// component handling it.

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace vellaby {

class GameObject;

struct PointerEventData {
  /// Drawable pixels, y up.
  Vec2 position{};
  /// Movement since the last event, in pixels.
  Vec2 delta{};
  Vec2 pressPosition{};
  /// The object the pointer went down on (its down or click handler), and the dragged object.
  Ref<GameObject> pointerPress;
  Ref<GameObject> pointerDrag;
  /// The topmost widget under the pointer now.
  Ref<GameObject> pointerCurrentRaycast;
  bool dragging = false;
  bool eligibleForClick = false;
  /// Set by a handler that takes the event.
  bool used = false;
};

struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData&) = 0; };
struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };

}  // namespace vellaby
