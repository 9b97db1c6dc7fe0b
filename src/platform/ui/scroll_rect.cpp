/*
 * Moves a content rectangle behind a view in answer to drags, scrollbars and code. Pointer
 * handlers and SetNormalized place the content at once, while LateUpdate glides it, pulls it back
 * inside the edges and sets the bars. They share Bounds, which measures the content in the view's
 * local units and keeps the result until the layout stamp changes, and CalculateOffset, which
 * turns those bounds into the correction an edge asks for. OnBeginDrag has to succeed before
 * OnDrag or OnEndDrag does anything, and the speed LateUpdate gathers during the drag is what
 * carries the content on after release.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"

namespace vellaby {
namespace {

/// How far content that is pulled `over` past an edge of a `viewSize` view really moves: less
/// and less the further it is pulled.
float RubberDelta(float over, float viewSize) {
  // Guards the division below. The result keeps the sign of `over` and stays short of `viewSize`:
  // 100 past the edge of a 400 view gives (1 - 1 / 1.1375) * 400, about 48.
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

/// A critically damped spring towards `target` that takes about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // Catches a step that would pass the target: it lands exactly there and the speed drops to zero,
  // so the spring does not swing back and forth.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

void ScrollRect::Describe(Fields& f) {
  f("content", content);
  f("viewport", viewport);
  f("horizontal", horizontal);
  f("vertical", vertical);
  f("movementType", movementType);
  f("elasticity", elasticity);
  f("inertia", inertia);
  f("decelerationRate", decelerationRate);
  f("horizontalScrollbar", horizontalScrollbar);
  f("verticalScrollbar", verticalScrollbar);
  f("onValueChanged", onValueChanged);
}

void ScrollRect::Start() {
  // The listeners hold this handle instead of a bare `this` and test it first, as a bar can
  // outlive the scroll view.
  Ref<ScrollRect> self(this);
  if (horizontalScrollbar)
    hBarListener_ = horizontalScrollbar->onValueChanged.AddListener([self](float v) {
      if (self && !self->updatingBars_) self->SetNormalized(0, v);
    });
  if (verticalScrollbar)
    vBarListener_ = verticalScrollbar->onValueChanged.AddListener([self](float v) {
      if (self && !self->updatingBars_) self->SetNormalized(1, v);
    });
  // Without this start value the first drag frame could take the distance from zero for movement.
  if (content) prevPosition_ = content->anchoredPosition();
}

RectTransform* ScrollRect::View() const {
  if (viewport) return viewport.Get();
  return gameObject()->GetComponent<RectTransform>();
}

ScrollRect::Stamp ScrollRect::Now() const {
  const World& world = gameObject()->world();
  return {world.layoutRevision(), world.engine().screenWidth(), world.engine().screenHeight()};
}

namespace {

/// True when every transform from `o` up to its canvas tells the layout revision of its moves.
bool WatchedToCanvas(const GameObject* o) {
  // `last` ends as the topmost object of the unbroken watched chain, and that one must carry the
  // Canvas. A chain that stops short at an unwatched transform therefore gives false.
  const GameObject* last = nullptr;
  for (; o && o->transform().watched(); o = o->parent()) last = o;
  return last && last->GetComponent<Canvas>();
}

}  // namespace

bool ScrollRect::BoundsKept() const {
  if (!(keptStamp_ == Now())) return false;
  // Under one hierarchy the same view and content stay watched: only a change of either (a
  // public field) or of the hierarchy calls for the walk up to the canvas again.
  const uint64_t hierarchy = gameObject()->world().hierarchyRevision();
  // (An object that goes away moves the hierarchy on, so the handles alone tell them apart.)
  if (hierarchy == watchedRevision_ && viewport.Id() == watchedView_ && content.Id() == watchedContent_)
    return true;
  RectTransform* v = View();
  const bool watched =
      v && WatchedToCanvas(v->gameObject()) && (!content || WatchedToCanvas(content->gameObject()));
  // Only a success is remembered. After a failed walk the next call walks again, so transforms
  // that become watched later are noticed.
  if (watched) {
    watchedRevision_ = hierarchy;
    watchedView_ = viewport.Id();
    watchedContent_ = content.Id();
  }
  return watched;
}

void ScrollRect::Bounds(UiRect& view, UiRect& box) const {
  if (BoundsKept()) {
    view = keptView_;
    box = keptBox_;
    return;
  }
  // Stores the result on each way out below, the early return included. The destructor runs after
  // `view` and `box` have been filled in, so what is kept matches what the caller gets.
  struct Keep {
    const ScrollRect& self;
    UiRect& view;
    UiRect& box;
    ~Keep() {
      self.keptView_ = view;
      self.keptBox_ = box;
      self.keptStamp_ = self.Now();
    }
  } keep{*this, view, box};
  RectTransform* v = View();
  view = v ? v->rect() : UiRect{};
  // With no content the box equals the view, which leaves nothing to correct.
  box = view;
  if (!v || !content) return;
  // Goes from content units to canvas units and from there into the view's own. All four corners
  // are taken because turned content needs the box around them, not just two opposite ones.
  Affine2 m = v->LocalToCanvas().Inverse() * content->LocalToCanvas();
  UiRect r = content->rect();
  Vec2 c[4] = {m.Transform(r.min()), m.Transform({r.x + r.width, r.y}), m.Transform(r.max()),
               m.Transform({r.x, r.y + r.height})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  box = {x0, y0, x1 - x0, y1 - y0};
}

// Gives the move that would bring the content back to the view's edge if it were first shifted by
// `delta`; nothing is moved here. With a view from 0 to 400 and content from 0 to 1000, a delta of
// 50 gives -50 and a delta of -700 gives 100.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset{};
  if (movementType == MovementType::Unrestricted) return offset;
  UiRect view, box;
  Bounds(view, box);
  Vec2 mn = box.min() + delta, mx = box.max() + delta;
  if (horizontal) {
    if (mn.x > view.min().x) offset.x = view.min().x - mn.x;
    else if (mx.x < view.max().x) offset.x = view.max().x - mx.x;
  }
  if (vertical) {
    if (mx.y < view.max().y) offset.y = view.max().y - mx.y;
    else if (mn.y > view.min().y) offset.y = view.min().y - mn.y;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  if (!content) return;
  Vec2 cur = content->anchoredPosition();
  // A locked axis keeps its present coordinate, so a drag or glide along it neither moves the
  // content nor raises the event.
  if (!horizontal) p.x = cur.x;
  if (!vertical) p.y = cur.y;
  if (p == cur) return;
  content->SetAnchoredPosition(p);
  onValueChanged.Invoke();
}

float ScrollRect::horizontalNormalizedPosition() const {
  UiRect view, box;
  Bounds(view, box);
  // Content no larger than the view has no range to divide by, so the answer is one end or the
  // other. Otherwise content from -150 to 850 in a view from 0 to 400 gives 150 / 600 = 0.25.
  if (box.width <= view.width + 1e-4f) return view.x > box.x ? 1.0f : 0.0f;
  return (view.x - box.x) / (box.width - view.width);
}

float ScrollRect::verticalNormalizedPosition() const {
  UiRect view, box;
  Bounds(view, box);
  if (box.height <= view.height + 1e-4f) return view.y > box.y ? 1.0f : 0.0f;
  return (view.y - box.y) / (box.height - view.height);
}

// Inverse of the normalised getters: with 600 units hidden, 0.25 puts the content's lower edge 150
// before the view's. `v` is not clamped here.
void ScrollRect::SetNormalized(int axis, float v) {
  if (!content) return;
  UiRect view, box;
  Bounds(view, box);
  float hidden = axis == 0 ? box.width - view.width : box.height - view.height;
  float want = (axis == 0 ? view.x : view.y) - v * hidden;
  float delta = want - (axis == 0 ? box.x : box.y);
  Vec2 p = content->anchoredPosition();
  if (axis == 0) p.x += delta;
  else p.y += delta;
  if (std::fabs(delta) > 1e-4f) {
    content->SetAnchoredPosition(p);
    onValueChanged.Invoke();
  }
  // Gliding content is taken where it was put, without a jump back from stale speed.
  if (axis == 0) velocity_.x = 0;
  else velocity_.y = 0;
  prevPosition_ = content->anchoredPosition();
  UpdateScrollbars(CalculateOffset({}));
}

bool ScrollRect::LocalCursor(Vec2 pixels, Vec2& out) const {
  RectTransform* v = View();
  return v && v->ScreenToLocal(pixels, out);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!content || !isActiveAndEnabled()) return;
  velocity_ = {};
  // From the press, not from where the drag threshold was crossed: the content keeps the
  // spot the finger first touched.
  if (!LocalCursor(e.pressPosition, pointerStart_)) return;
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
  onBeginDrag.Invoke();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vec2 local;
  if (!LocalCursor(e.position, local)) return;
  // Worked out from the start of the drag, not added up event by event, so rounding does not pile
  // up and the content returns with the finger.
  Vec2 pos = contentStart_ + (local - pointerStart_);
  // Bounds describes the content where it stands now, so the wanted place is passed as a
  // difference from that.
  Vec2 offset = CalculateOffset(pos - content->anchoredPosition());
  pos += offset;
  if (movementType == MovementType::Elastic) {
    UiRect view, box;
    Bounds(view, box);
    // `pos` is at the edge by now; this lets it out again by the damped part. A finger 100 past
    // the edge of a 400 view leaves the content about 48 past it.
    if (offset.x != 0) pos.x -= RubberDelta(offset.x, view.width);
    if (offset.y != 0) pos.y -= RubberDelta(offset.y, view.height);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  if (!dragging_) return;
  dragging_ = false;
  onEndDrag.Invoke();
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  // At rest with nothing changed since the last frame, there is nothing to glide, pull back or
  // show on the bars.
  const bool still = !dragging_ && velocity_.SqrLength() == 0;
  // The stamp alone is not enough: an unwatched transform can move without changing the revision,
  // hence BoundsKept as well.
  if (still && restStamp_ == Now() && BoundsKept()) return;
  const float dt = Time::unscaledDeltaTime();
  Vec2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0 && (offset.SqrLength() > 0 || velocity_.SqrLength() > 0)) {
    Vec2 pos = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& p = axis == 0 ? pos.x : pos.y;
      float& v = axis == 0 ? velocity_.x : velocity_.y;
      float o = axis == 0 ? offset.x : offset.y;
      if (movementType == MovementType::Elastic && o != 0) {
        // The target is the edge itself, and `v` carries any glide speed into the spring, so fast
        // content runs on a little before it returns.
        p = SmoothDamp(p, p + o, v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // Raising the rate to `dt` makes the slowing independent of frame rate: at 0.135 a speed
        // of 1000 is 135 after one second, however many frames that took.
        v *= std::pow(decelerationRate, dt);
        // The decay never reaches zero by itself; cutting it off below 1 lets the view come to
        // rest and skip its work.
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - content->anchoredPosition());
    SetContentPosition(pos);
  }
  if (dragging_ && inertia && dt > 0) {
    Vec2 now = (content->anchoredPosition() - prevPosition_) / dt;
    // Blends the measured speed in over several frames, so one uneven frame does not decide the
    // throw. At dt 0.02 a fifth of the difference is taken; from 0.1 up, all of it.
    float k = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (now - velocity_) * k;
  }
  prevPosition_ = content->anchoredPosition();
  // Measured afresh, as the content may have moved since `offset` was taken.
  const Vec2 rest = CalculateOffset({});
  UpdateScrollbars(rest);
  // The bars' own moves come next frame's check; a view still and in its bounds stays so.
  if (!dragging_ && velocity_.SqrLength() == 0 && rest.SqrLength() == 0) restStamp_ = Now();
  else restStamp_ = {};
}

void ScrollRect::UpdateScrollbars(Vec2 offset) {
  UiRect view, box;
  Bounds(view, box);
  // While this is set the listeners from Start ignore the bars, so showing a position cannot
  // scroll the content in turn.
  updatingBars_ = true;
  if (horizontalScrollbar) {
    // The handle shows the visible share, 400 / 1000 = 0.4, and shrinks as the content is pulled
    // past an edge: 50 past gives 0.35.
    float size = box.width > 0 ? mathf::Clamp01((view.width - std::fabs(offset.x)) / box.width) : 1;
    horizontalScrollbar->SetSize(size);
    horizontalScrollbar->SetValue(horizontalNormalizedPosition());
  }
  if (verticalScrollbar) {
    float size = box.height > 0 ? mathf::Clamp01((view.height - std::fabs(offset.y)) / box.height) : 1;
    verticalScrollbar->SetSize(size);
    verticalScrollbar->SetValue(verticalNormalizedPosition());
  }
  updatingBars_ = false;
}

}  // namespace vellaby
