/*
 * Keeps a flat list of the active objects under a canvas, in draw order, and runs layout, drawing
 * and visits over it. nodes() rebuilds the list when the world's hierarchy revision has moved, but
 * not during a walk. Layout does its work only when the world's layout revision differs from the
 * one stored after the last pass, so NoteChanges runs first to turn edits of plain fields into a
 * new revision. Root canvases register with the renderer and the event system when enabled.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {
namespace {

// The result is the upright box around the corners, so a rotated rectangle yields more than its
// own area: corners (0,5), (5,0), (10,5), (5,10) give {0, 0, 10, 10}.
PixelRect Bounds(const Vec2 q[4]) {
  float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, q[i].x);
    x1 = std::max(x1, q[i].x);
    y0 = std::min(y0, q[i].y);
    y1 = std::max(y1, q[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that do not meet give zero width or height, never a negative one: x ranges 0 to 10
// and 20 to 30 give x0 = 20, x1 = 10 and w = 0.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

Canvas::~Canvas() {
  // A canvas that goes without OnDisable (made while the world was being torn down) must not
  // stay on the event system's list.
  if (Engine* e = Engine::TryCurrent())
    if (auto* events = e->FindService<EventSystem>()) events->RemoveCanvas(this);
}

void Canvas::Describe(Fields& f) {
  f("renderMode", renderMode);
  f("worldCamera", worldCamera);
  f("sortingOrder", sortingOrder);
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
}

void Canvas::ClipToMask(const Node& n, UiWalkState& st) {
  if (!n.mask->enabled() || !n.rect) return;
  Vec2 q[4];
  n.rect->ScreenCorners(q);
  PixelRect r = Bounds(q);
  // Nested masks narrow the area step by step. The first mask replaces the clip, because st.clip
  // means nothing until st.clipped is set.
  st.clip = st.clipped ? Intersect(st.clip, r) : r;
  st.clipped = true;
}

const std::vector<Canvas::Node>& Canvas::nodes() const {
  const uint64_t now = gameObject()->world().hierarchyRevision();
  // Inside a walk the list stays as it is: the walk is reading it.
  if (nodesRevision_ != now && walking_ == 0) {
    nodes_.clear();
    graphics_.clear();
    layoutGroups_.clear();
    BuildNodes(gameObject(), -1);
    nodesRevision_ = now;
  }
  return nodes_;
}

void Canvas::BuildNodes(GameObject* obj, int32_t parent) const {
  // An inactive object is left out with everything under it.
  if (!obj->activeSelf()) return;
  // Whatever moves under a canvas moves widgets: its transform tells the layout revision.
  obj->transform().SetWatched(true);
  // The node is found again by index after the recursion, because adding children can reallocate
  // nodes_ and break a reference. For a root with children A (holding A1) and B the indices are 0,
  // 1, 2, 3; subtreeEnd is 3 for A and 4 for the root.
  const auto index = static_cast<int32_t>(nodes_.size());
  Node n;
  n.object = obj;
  n.rect = obj->GetComponent<RectTransform>();
  n.group = obj->GetComponent<CanvasGroup>();
  n.mask = obj->GetComponent<Mask>();
  n.parent = parent;
  n.graphicsBegin = static_cast<uint32_t>(graphics_.size());
  for (Graphic* g : obj->GetComponents<Graphic>()) graphics_.push_back(g);
  n.graphicsEnd = static_cast<uint32_t>(graphics_.size());
  n.layoutBegin = static_cast<uint32_t>(layoutGroups_.size());
  for (LayoutGroup* g : obj->GetComponents<LayoutGroup>()) layoutGroups_.push_back(g);
  n.layoutEnd = static_cast<uint32_t>(layoutGroups_.size());
  nodes_.push_back(n);
  for (GameObject* child : obj->children()) BuildNodes(child, index);
  nodes_[static_cast<size_t>(index)].subtreeEnd = static_cast<uint32_t>(nodes_.size());
}

void Canvas::NoteChanges() {
  World& world = gameObject()->world();
  const Engine& engine = world.engine();
  // seenMatch_ starts at -1 and the match at 0.5, so a canvas with default settings touches the
  // layout on its first call.
  if (!(referenceResolution == seenReference_) || matchWidthOrHeight != seenMatch_ ||
      sortingOrder != seenSortingOrder_ || engine.screenWidth() != seenWidth_ ||
      engine.screenHeight() != seenHeight_) {
    seenReference_ = referenceResolution;
    seenMatch_ = matchWidthOrHeight;
    seenSortingOrder_ = sortingOrder;
    seenWidth_ = engine.screenWidth();
    seenHeight_ = engine.screenHeight();
    world.TouchLayout();
  }
  // Called for its effect: it brings layoutGroups_ up to date before the loop reads it.
  nodes();
  for (LayoutGroup* g : layoutGroups_)
    if (g->SettingsChanged()) world.TouchLayout();
}

void Canvas::Awake() {
  if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
  Engine::Current().Service<EventSystem>();
}

void Canvas::OnEnable() {
  // A nested canvas stays unregistered, since its widgets are already nodes of the root's list and
  // would otherwise be drawn twice.
  if (isRootCanvas()) {
    Engine::Current().Service<Renderer>().Register(this);
    Engine::Current().Service<EventSystem>().AddCanvas(this);
  }
}

void Canvas::OnDisable() {
  if (auto* r = Engine::Current().FindService<Renderer>()) r->Unregister(this);
  if (auto* e = Engine::Current().FindService<EventSystem>()) e->RemoveCanvas(this);
}

bool Canvas::isRootCanvas() const {
  for (GameObject* p = gameObject()->parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

float Canvas::scaleFactor() const {
  PixelRect v = Screen::viewport();
  float rw = referenceResolution.x > 1 ? referenceResolution.x : 1;
  float rh = referenceResolution.y > 1 ? referenceResolution.y : 1;
  // The two scales are blended as logarithms, so doubling one side and halving the other cancel
  // out. A 1920x1080 viewport with a 960x2160 reference gives lw = 1 and lh = -1; a match of 0.5
  // gives exp2(0) = 1, where a plain average would give 1.25.
  float lw = std::log2(v.w / rw), lh = std::log2(v.h / rh);
  float m = mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
  PixelRect v = Screen::viewport();
  float s = scaleFactor();
  return {v.w / s, v.h / s};
}

Affine2 Canvas::CanvasToPixels() const {
  float s = scaleFactor();
  return {{s, 0}, {0, s}, Screen::viewport().center()};
}

void Canvas::Walk(const std::function<void(GameObject*, const UiWalkState&)>& visit) const {
  WalkNodes([&visit](const Node& n, const UiWalkState& st) { visit(n.object, st); });
}

void Canvas::Layout() {
  NoteChanges();
  World& world = gameObject()->world();
  if (world.layoutRevision() == laidOutRevision_) return;
  // Parents first, so each rectangle and group sees its parent's final size. The layout's
  // own moves are part of this pass, so the revision is read after it.
  const std::vector<Node>& list = nodes();
  // Apply and SetLayout may change the hierarchy. While walking_ is above zero nodes() does not
  // rebuild, which keeps list and n valid.
  ++walking_;
  for (uint32_t i = 0; i < list.size();) {
    const Node& n = list[i];
    // A layout step may have switched this object off since the list was built; its whole branch
    // is skipped.
    if (!n.object->activeSelf()) {
      i = n.subtreeEnd;
      continue;
    }
    if (n.rect) n.rect->Apply();
    for (uint32_t g = n.layoutBegin; g < n.layoutEnd; ++g)
      if (layoutGroups_[g]->enabled()) layoutGroups_[g]->SetLayout();
    ++i;
  }
  --walking_;
  laidOutRevision_ = world.layoutRevision();
}

void Canvas::Draw(RenderBackend& backend) {
  PixelRect view = Screen::viewport();
  bool clipped = false;
  PixelRect current{};
  const float s = scaleFactor();
  WalkNodes([&](const Node& n, const UiWalkState& st) {
    if (st.alpha <= 0) return;
    if (n.graphicsBegin == n.graphicsEnd) return;
    // Only the mask's own graphics are skipped here. Its children are still drawn and clipped,
    // because WalkNodes applies the mask after this visit.
    if (n.mask && n.mask->enabled() && !n.mask->showMaskGraphic) return;
    // The clip is sent to the backend only when it differs from the last one sent; leaving a
    // masked branch sets it to the whole view.
    if (st.clipped != clipped || (st.clipped && !(st.clip == current))) {
      PixelRect c = st.clipped ? Intersect(st.clip, view) : view;
      backend.SetClip(&c);
      clipped = st.clipped;
      current = st.clip;
    }
    DrawContext ctx{backend, *this, st.alpha, s};
    for (uint32_t g = n.graphicsBegin; g < n.graphicsEnd; ++g)
      if (graphics_[g]->enabled()) graphics_[g]->Draw(ctx);
  });
}

void Canvas::ForceUpdateCanvases() {
  // Nested canvases are passed over because their root's pass lays out their widgets too.
  for (Canvas* c : FindObjectsOfType<Canvas>())
    if (c->isRootCanvas()) c->Layout();
}

}  // namespace vellaby
