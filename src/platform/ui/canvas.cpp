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

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void WalkNode(GameObject* obj, UiWalkState state,
              const std::function<void(GameObject*, const UiWalkState&)>& visit) {
  if (!obj->activeSelf()) return;
  if (auto* g = obj->GetComponent<CanvasGroup>(); g && g->enabled()) {
    state.alpha *= g->alpha();
    state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
    state.interactable = state.interactable && g->interactable;
  }
  visit(obj, state);
  if (auto* m = obj->GetComponent<Mask>(); m && m->enabled()) {
    if (auto* rt = obj->GetComponent<RectTransform>()) {
      Vec2 q[4];
      rt->ScreenCorners(q);
      PixelRect r = Bounds(q);
      state.clip = state.clipped ? Intersect(state.clip, r) : r;
      state.clipped = true;
    }
  }
  for (GameObject* child : obj->children()) WalkNode(child, state, visit);
}

void LayoutNode(GameObject* obj) {
  if (!obj->activeSelf()) return;
  if (auto* rt = obj->GetComponent<RectTransform>()) rt->Apply();
  for (auto* group : obj->GetComponents<LayoutGroup>())
    if (group->enabled()) group->SetLayout();
  for (GameObject* child : obj->children()) LayoutNode(child);
}

}  // namespace

void Canvas::Describe(Fields& f) {
  f("renderMode", renderMode);
  f("worldCamera", worldCamera);
  f("sortingOrder", sortingOrder);
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
}

void Canvas::Awake() {
  if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
  Engine::Current().Service<EventSystem>();
}

void Canvas::OnEnable() {
  if (isRootCanvas()) Engine::Current().Service<Renderer>().Register(this);
}

void Canvas::OnDisable() {
  if (auto* r = Engine::Current().FindService<Renderer>()) r->Unregister(this);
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
  WalkNode(gameObject(), {}, visit);
}

void Canvas::Layout() { LayoutNode(gameObject()); }

void Canvas::Draw(RenderBackend& backend) {
  PixelRect view = Screen::viewport();
  bool clipped = false;
  PixelRect current{};
  const float s = scaleFactor();
  Walk([&](GameObject* obj, const UiWalkState& st) {
    if (st.alpha <= 0) return;
    auto graphics = obj->GetComponents<Graphic>();
    if (graphics.empty()) return;
    if (auto* m = obj->GetComponent<Mask>(); m && m->enabled() && !m->showMaskGraphic) return;
    if (st.clipped != clipped || (st.clipped && !(st.clip == current))) {
      PixelRect c = st.clipped ? Intersect(st.clip, view) : view;
      backend.SetClip(&c);
      clipped = st.clipped;
      current = st.clip;
    }
    DrawContext ctx{backend, *this, st.alpha, s};
    for (Graphic* g : graphics)
      if (g->enabled()) g->Draw(ctx);
  });
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : FindObjectsOfType<Canvas>())
    if (c->isRootCanvas()) c->Layout();
}

}  // namespace vellaby
