/*
 * Turns anchors, pivot, position and size into a rectangle in the widget's own coordinates and a
 * local position for its Transform. Setters record the change through Changed, then Apply places
 * this object only; its children keep their old positions until their own Apply runs. Sizes are
 * pulled the other way: rect() asks the parent for its size, up to the root canvas or an object
 * without a rectangle, and caches the answer. The pixel queries join the widget's matrix with the
 * root canvas's pixel mapping.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"

namespace vellaby {
namespace {

// Goes on past the first match, so the outermost canvas wins when canvases are nested; `obj`
// itself counts, and null gives null.
Canvas* RootCanvasOf(const GameObject* obj) {
  Canvas* found = nullptr;
  for (const GameObject* o = obj; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

}  // namespace

void RectTransform::Describe(Fields& f) {
  f("anchorMin", anchorMin_);
  f("anchorMax", anchorMax_);
  f("pivot", pivot_);
  f("anchoredPosition", anchoredPosition_);
  f("sizeDelta", sizeDelta_);
  // Reading writes the fields without going through Set, so the revision must be moved here or
  // rect() could keep returning its cached value.
  if (f.reading()) {
    Changed();
    Apply();
  }
}

void RectTransform::Changed() {
  if (GameObject* o = gameObject()) o->world().TouchLayout();
}

Vec2 RectTransform::parentSize() const {
  GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
  if (!p) return {};
  if (auto* pr = p->GetComponent<RectTransform>()) return pr->size();
  return {};
}

UiRect RectTransform::rect() const {
  // Every input moves the layout revision on: these fields (Changed), the parents' fields, the
  // hierarchy (a parent, a canvas or a rectangle coming or going) and the canvas settings; the
  // screen size is read here, as the canvases only note it when they lay out.
  const World& world = gameObject()->world();
  const uint64_t revision = world.layoutRevision();
  const int w = world.engine().screenWidth(), h = world.engine().screenHeight();
  if (revision == cachedRevision_ && w == cachedScreenW_ && h == cachedScreenH_) return cachedRect_;
  UiRect r;
  if (auto* c = gameObject()->GetComponent<Canvas>(); c && c->isRootCanvas()) {
    Vec2 s = c->size();
    r = {-0.5f * s.x, -0.5f * s.y, s.x, s.y};
  } else {
    Vec2 ps = parentSize();
    // With a parent 400 wide, anchors 0 to 1 and a sizeDelta of -20 give 380; equal anchors make
    // sizeDelta the size itself.
    Vec2 size{ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
              ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    r = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  }
  cachedRect_ = r;
  cachedRevision_ = revision;
  cachedScreenW_ = w;
  cachedScreenH_ = h;
  return r;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Vec2 ps = parentSize();
  Vec2 sd = sizeDelta_;
  // Solves rect()'s size formula for sizeDelta: 300 wanted in a 400 parent with anchors 0 to 1
  // stores -100.
  if (axis == 0) sd.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
  else sd.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
  Set(sizeDelta_, sd);
  Apply();
}

void RectTransform::Apply() {
  GameObject* obj = gameObject();
  if (!obj) return;
  if (auto* c = obj->GetComponent<Canvas>(); c && c->isRootCanvas()) return;
  GameObject* p = obj->parent();
  auto* pr = p ? p->GetComponent<RectTransform>() : nullptr;
  if (!pr) return;  // a rect outside any rect: its Transform is its own
  UiRect parent = pr->rect();
  Vec2 ps = parent.size();
  // For a parent spanning x -200 to 200, anchors 0 and 0.5 give a box from -200 to 0; pivot 0.5
  // picks -100, and an anchoredPosition of 10 makes it -90.
  Vec2 aMin{parent.x + anchorMin_.x * ps.x, parent.y + anchorMin_.y * ps.y};
  Vec2 aMax{parent.x + anchorMax_.x * ps.x, parent.y + anchorMax_.y * ps.y};
  Vec2 at{aMin.x + (aMax.x - aMin.x) * pivot_.x, aMin.y + (aMax.y - aMin.y) * pivot_.y};
  at += anchoredPosition_;
  Vec3 lp = obj->transform().localPosition();
  obj->transform().SetLocalPosition({at.x, at.y, lp.z});
}

Canvas* RectTransform::rootCanvas() const { return RootCanvasOf(gameObject()); }

Affine2 RectTransform::LocalToCanvas() const {
  Canvas* c = rootCanvas();
  if (!c) return transform().WorldMatrix();
  return c->transform().WorldMatrix().Inverse() * transform().WorldMatrix();
}

bool RectTransform::ScreenToLocal(Vec2 pixels, Vec2& local) const {
  Canvas* c = rootCanvas();
  if (!c) return false;
  Affine2 m = c->CanvasToPixels() * LocalToCanvas();
  if (std::fabs(m.Det()) < 1e-12f) return false;  // scaled to nothing: no point lies in it
  local = m.Inverse().Transform(pixels);
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 pixels) const {
  Vec2 local;
  return ScreenToLocal(pixels, local) && rect().Contains(local);
}

void RectTransform::ScreenCorners(Vec2 out[4]) const {
  Canvas* c = rootCanvas();
  // Without a canvas the matrix is the identity, so the corners come out in local coordinates, not
  // pixels.
  Affine2 m = c ? c->CanvasToPixels() * LocalToCanvas() : Affine2{};
  UiRect r = rect();
  out[0] = m.Transform(r.min());
  out[1] = m.Transform({r.x + r.width, r.y});
  out[2] = m.Transform(r.max());
  out[3] = m.Transform({r.x, r.y + r.height});
}

}  // namespace vellaby
