#pragma once
// A canvas: the root of a tree of widgets, drawn over the world into the letterboxed game area.
// It scales from a reference resolution: with the default 1920x1080 and the game area's 16:9
// shape, one canvas unit is one reference pixel at any window size. `matchWidthOrHeight` (0 width,
// 1 height) blends the two scales when the reference has another shape.
//
// Canvas units have their origin at the canvas centre, y up. Widgets are visited in hierarchy
// order, parents before children: later ones draw on top and take the pointer first.

#include <functional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"

namespace vellaby {

class GameObject;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

template <>
struct EnumNames<RenderMode> {
  static constexpr std::array<std::string_view, 2> names{"ScreenSpaceOverlay", "ScreenSpaceCamera"};
};

/// What the widgets above a widget impose on it.
struct UiWalkState {
  float alpha = 1;
  bool clipped = false;
  PixelRect clip{};
  bool blocksRaycasts = true;
  bool interactable = true;
};

class Canvas : public Component, public ScreenLayer {
  VELLABY_COMPONENT(Canvas)
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// The camera a camera-space canvas names; overlay and camera canvases draw alike here.
  Ref<Camera> worldCamera;
  int sortingOrder = 0;
  Vec2 referenceResolution{kDesignWidth, kDesignHeight};
  float matchWidthOrHeight = 0.5f;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// True when no canvas is above this one; nested canvases draw as part of their root.
  bool isRootCanvas() const;
  /// Pixels per canvas unit.
  float scaleFactor() const;
  /// The canvas size in canvas units.
  Vec2 size() const;
  /// Canvas units to drawable pixels.
  Affine2 CanvasToPixels() const;

  int layerOrder() const override { return sortingOrder; }
  void Layout() override;
  void Draw(RenderBackend& backend) override;

  /// Visits every active object under the canvas (itself included) in draw order.
  void Walk(const std::function<void(GameObject*, const UiWalkState&)>& visit) const;
  /// Lays out every canvas now (before reading positions that a parent's size decides).
  static void ForceUpdateCanvases();
};

}  // namespace vellaby
