#pragma once
// A canvas: the root of a tree of widgets, drawn over the world into the letterboxed game area.
// It scales from a reference resolution: with the default 1920x1080 and the game area's 16:9
// shape, one canvas unit is one reference pixel at any window size. `matchWidthOrHeight` (0 width,
// 1 height) blends the two scales when the reference has another shape.
//
// Canvas units have their origin at the canvas centre, y up. Widgets are visited in hierarchy
// order, parents before children: later ones draw on top and take the pointer first.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas_group.h"

namespace vellaby {

class Graphic;
class LayoutGroup;
class Mask;
class RectTransform;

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

  ~Canvas() override;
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
  /// Lays the widgets out when something they depend on changed since the last layout: a
  /// rectangle, the hierarchy, a watched transform, this canvas's settings or the screen.
  void Layout() override;
  void Draw(RenderBackend& backend) override;

  /// Visits every active object under the canvas (itself included) in draw order.
  void Walk(const std::function<void(GameObject*, const UiWalkState&)>& visit) const;
  /// Lays out every canvas now (before reading positions that a parent's size decides).
  static void ForceUpdateCanvases();

  /// One active object under the canvas, in draw order, with the components a walk reads;
  /// kept until the hierarchy changes.
  struct Node {
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;  // the first, enabled or not
    Mask* mask = nullptr;
    uint32_t graphicsBegin = 0, graphicsEnd = 0;  // into graphics()
    uint32_t layoutBegin = 0, layoutEnd = 0;      // into layoutGroups()
    int32_t parent = -1;                          // index of the parent's node
    uint32_t subtreeEnd = 0;                      // one past the last node under this one
  };
  const std::vector<Node>& nodes() const;
  const std::vector<Graphic*>& graphics() const { return graphics_; }
  /// Visits the nodes in draw order with what the nodes above impose; `visit(node, state)`.
  template <class F>
  void WalkNodes(F&& visit) const;

  /// Notices changes to settings that code writes as plain fields (the reference resolution,
  /// the match, the sorting order, the screen size, layout groups' settings) and moves the
  /// world's layout revision on if there were any. Cheap; called every frame.
  void NoteChanges();

 private:
  static bool NodeActiveSelf(const Node& n) { return n.object->activeSelf(); }
  static void ApplyGroup(const Node& n, UiWalkState& st) {
    if (CanvasGroup* g = n.group; g && g->enabled()) {
      st.alpha *= g->alpha();
      st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
      st.interactable = st.interactable && g->interactable;
    }
  }
  void BuildNodes(GameObject* obj, int32_t parent) const;
  /// Under an enabled mask, the children are clipped to its rectangle.
  static void ClipToMask(const Node& n, UiWalkState& st);

  mutable std::vector<Node> nodes_;
  mutable std::vector<Graphic*> graphics_;
  mutable std::vector<LayoutGroup*> layoutGroups_;
  mutable uint64_t nodesRevision_ = 0;
  mutable int walking_ = 0;
  mutable std::vector<UiWalkState> states_;
  uint64_t laidOutRevision_ = 0;
  // The plain fields as last seen.
  Vec2 seenReference_{};
  float seenMatch_ = -1;
  int seenSortingOrder_ = 0;
  int seenWidth_ = 0, seenHeight_ = 0;
};

template <class F>
void Canvas::WalkNodes(F&& visit) const {
  const std::vector<Node>& list = nodes();
  // A walk inside a walk (a visitor that walks) gets its own states.
  std::vector<UiWalkState> states = std::move(states_);
  states.resize(list.size());
  ++walking_;
  for (uint32_t i = 0; i < list.size();) {
    const Node& n = list[i];
    if (!NodeActiveSelf(n)) {  // a visitor may have switched it off
      i = n.subtreeEnd;
      continue;
    }
    UiWalkState st = n.parent < 0 ? UiWalkState{} : states[static_cast<size_t>(n.parent)];
    ApplyGroup(n, st);
    visit(n, st);
    if (n.mask) ClipToMask(n, st);
    states[i] = st;
    ++i;
  }
  --walking_;
  states_ = std::move(states);
}

}  // namespace vellaby
