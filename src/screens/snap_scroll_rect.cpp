/*
 * Turns a ScrollRect into a pager. Init counts the pages, works out their positions and builds the
 * indicators. A page change sets index and target, and Update glides the view to target while lerp
 * is set. A drag stops the glide, and its release picks the page with one of two searches,
 * depending on how long the drag took. Init or InitPoints has to come first, as page changes do
 * nothing while points is empty.
 */
#include "screens/snap_scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/timer.h"

namespace vellaby {

namespace {

constexpr float kSlowDragSeconds = 0.15f;
constexpr float kFlickSettleSeconds = 0.1f;
constexpr float kFlickShare = 0.2f;

// The tolerance grows with the larger value but never drops below 1e-5, so that values near 0 can
// match. For positions between 0 and 1 that floor is what counts.
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-5f);
}

}  // namespace

SnapScrollRect::SnapScrollRect() {
  Listen("NextPage", &SnapScrollRect::NextPage);
  Listen("PreviousPage", &SnapScrollRect::PreviousPage);
}

void SnapScrollRect::Describe(Fields& f) {
  f("autoInit", autoInit);
  f("speed", speed);
  f("indicatorRoot", indicatorRoot);
  f("indicatorPb", indicatorPb);
  f("tabName", tabName);
  f("tabNamePrefix", tabNamePrefix);
  f("scaleItem", scaleItem);
}

void SnapScrollRect::Start() {
  if (autoInit) Init();
}

void SnapScrollRect::Init() {
  scroll = gameObject()->GetComponent<ScrollRect>();
  screens = 0;
  if (scroll && scroll->content) {
    for (GameObject* ch : scroll->content->gameObject()->children())
      if (!ch->IsDestroying()) ++screens;  // pages on their way out are not pages any more
  }
  if (screens != 0) InitPoints(screens);
  if (indicatorRoot && indicatorPb) {
    // Slot i belongs to page i. The list is sized up front, so a copy that could not be made
    // leaves a null in its place, which UpdateIndicator skips, and the later ones keep their page.
    indicators_.assign(static_cast<size_t>(screens), nullptr);
    for (GameObject* ch : indicatorRoot->gameObject()->children()) Destroy(ch);
    for (int i = 0; i < screens; ++i) {
      Indicator* copy = Instantiate(indicatorPb.Get(), indicatorRoot->gameObject());
      if (!copy) continue;
      // Sets the copy's active state and local transform outright, so those of the prefab do not
      // matter.
      copy->gameObject()->SetActive(true);
      copy->transform().SetLocalPosition({0, 0, 0});
      copy->transform().SetLocalScale({1, 1, 1});
      copy->transform().SetLocalEulerAngles({0, 0, 0});
      indicators_[static_cast<size_t>(i)] = copy;
    }
  }
  if (screens == 0) return;  // no pages: there is no page 0 to go to
  MoveToPage(0);
  UpdateIndicator();
}

// Spreads the pages evenly over 0 to 1: 5 pages give a step of 0.25 and the points 0, 0.25, 0.5,
// 0.75 and 1. Fewer than two return early because n - 1 would be no usable divisor; a single page
// sits at 0.
void SnapScrollRect::InitPoints(int n) {
  screens = n;
  points.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
  if (n < 2) {
    if (!points.empty()) points[0] = 0;
    return;
  }
  stepSize = 1.0f / static_cast<float>(n - 1);
  for (int i = 0; i < n; ++i) points[static_cast<size_t>(i)] = stepSize * static_cast<float>(i);
}

// Counts indicator entries, null or not: there must be at least two, and index must fall within
// them. Update and OnEndDrag both stop here otherwise.
bool SnapScrollRect::CanMove() const {
  return index < static_cast<int>(indicators_.size()) && indicators_.size() > 1;
}

// The horizontal axis wins when both are enabled. On false, out is left unset and must not be
// read.
bool SnapScrollRect::Position(float& out) const {
  if (!scroll) return false;
  if (scroll->horizontal) {
    out = scroll->horizontalNormalizedPosition();
    return true;
  }
  if (scroll->vertical) {
    out = scroll->verticalNormalizedPosition();
    return true;
  }
  return false;
}

void SnapScrollRect::SetPosition(float v) {
  if (!scroll) return;
  if (scroll->horizontal) scroll->SetHorizontalNormalizedPosition(v);
  else scroll->SetVerticalNormalizedPosition(v);
}

void SnapScrollRect::Update() {
  if (!CanMove()) return;
  ScrollRect* view = scroll.Get();
  if (!view) return;
  const bool resting = !lerp && !dragging_ && !flickPending_;
  // At rest on its page, with nothing the view's bounds read changed since it last looked, the
  // view still shows that page: nothing to measure.
  if (resting && target == restTarget_ && view->UnmovedSince(restStamp_)) return;
  float pos = view->horizontal ? view->horizontalNormalizedPosition()
                               : view->verticalNormalizedPosition();
  // At rest the view shows the current page: content moved by anything but the player (a
  // layout that placed the pages late, a dialog scaling in) is taken back to it.
  if (resting && Scrollable() && std::fabs(pos - target) > 1e-3f) lerp = true;
  if (!lerp) {
    if (resting) {
      // Stored together with the target, so that either a change in the view's bounds or a new
      // target makes Update measure again.
      restStamp_ = view->Now();
      restTarget_ = target;
    }
    return;
  }
  // Each frame covers the share t of the distance left, so the glide slows as it arrives. An
  // elasticity of 0.1, a speed of 10 and a frame of 0.02 s give t = 0.02. The cap at 1 keeps a
  // long frame from overshooting the target.
  const float t = std::clamp(scroll->elasticity * static_cast<float>(speed) * Time::unscaledDeltaTime(), 0.0f, 1.0f);
  pos += (target - pos) * t;
  SetPosition(pos);
  // The view rounds its position to what the content can show, so "equal" is within a hair. Pages
  // made this frame are laid out only at the end of it: until the content is wider than the view
  // every position reads 0, so the glide goes on.
  if (!Scrollable()) return;
  if (Approximately(pos, target) || std::fabs(pos - target) < 1e-3f) {
    // The last step only came close, so the view is put on the target itself before the glide
    // ends.
    SetPosition(target);
    lerp = false;
  }
}

// Measures the content against the viewport, or against this object's own rectangle when the view
// has none. Content no larger than the view along the scroll axis has nowhere to go.
bool SnapScrollRect::Scrollable() const {
  if (!scroll || !scroll->content) return false;
  auto* view = scroll->viewport ? scroll->viewport.Get() : gameObject()->GetComponent<RectTransform>();
  if (!view) return false;
  const UiRect c = scroll->content->rect(), v = view->rect();
  return scroll->horizontal ? c.width > v.width + 1e-3f : c.height > v.height + 1e-3f;
}

// Chooses the page and leaves the movement to Update. A page past either end is clamped, so
// NextPage on the last page stays there but still raises both events. With a single page, Init's
// call already raises OnFinalPage.
void SnapScrollRect::MoveToPage(int p) {
  if (points.empty()) return;
  index = std::clamp(p, 0, std::max(screens - 1, 0));
  target = points[static_cast<size_t>(std::min<int>(index, static_cast<int>(points.size()) - 1))];
  lerp = true;
  UpdateIndicator();
  onPageChanged.Invoke(index);
  if (index == screens - 1) OnFinalPage.Invoke();
}

// Puts the view on the page at once instead of starting a glide. Unlike MoveToPage it does not
// raise OnFinalPage, and it is where scaleItem is applied to the pages.
void SnapScrollRect::SetPage(int p) {
  if (points.empty()) return;
  index = std::clamp(p, 0, std::max(screens - 1, 0));
  target = points[static_cast<size_t>(std::min<int>(index, static_cast<int>(points.size()) - 1))];
  SetPosition(target);
  UpdateIndicator();
  onPageChanged.Invoke(index);
  if (scaleItem.enabled && scroll && scroll->content) {
    int i = 0;
    for (GameObject* ch : scroll->content->gameObject()->children()) {
      float s = i == index ? scaleItem.scaleTo : scaleItem.scaleNormal;
      ch->transform().SetLocalScale({s, s, s});
      ++i;
    }
  }
}

void SnapScrollRect::UpdateIndicator() {
  for (size_t i = 0; i < indicators_.size(); ++i)
    if (indicators_[i]) indicators_[i]->UpdateUI(static_cast<int>(i) == index);
  // Pages count from 0 in code and from 1 in the label: index 2 shows the prefix followed by 3.
  if (tabName) tabName->SetText(tabNamePrefix + std::to_string(index + 1));
}

void SnapScrollRect::OnBeginDrag(PointerEventData&) {
  dragging_ = true;
  beginDragTimer = static_cast<float>(Time::unscaledTime());
}

// A glide left running would pull the content away from the pointer on each frame.
void SnapScrollRect::OnDrag(PointerEventData&) { lerp = false; }

void SnapScrollRect::OnEndDrag(PointerEventData&) {
  dragging_ = false;
  if (!CanMove()) return;
  if (static_cast<float>(Time::unscaledTime()) - beginDragTimer > kSlowDragSeconds) {
    float pos;
    // With points 0, 0.5 and 1, a release at 0.3 picks index 1, which is 0.2 away against 0.3 for
    // index 0.
    if (Position(pos)) index = FindNearest_SlowSwipe(pos, points);
    MoveToPage(index);
    return;
  }
  // Content moving right uncovers earlier pages, hence -1. A velocity of zero counts as forward.
  direction = scroll && scroll->velocity().x > 0 ? -1 : 1;
  // Until SettleFlick runs, this keeps Update from taking the view for one at rest and pulling it
  // back to the old page.
  flickPending_ = true;
  Timer::Schedule(
      this, kFlickSettleSeconds,
      [self = Ref<SnapScrollRect>(this)] {
        if (self) self->SettleFlick();
      },
      {}, /*unscaleTime=*/true);
}

// With fewer than two points or no scroll axis, index stays as it is and the view glides back to
// that page.
void SnapScrollRect::SettleFlick() {
  flickPending_ = false;
  float pos;
  if (Position(pos) && points.size() >= 2) index = FindNearest_FastSwipe(pos, points);
  MoveToPage(index);
}

int SnapScrollRect::FindNearest_SlowSwipe(float f, const std::vector<float>& pts) {
  int best = 0;
  float bestDist = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    float d = std::fabs(pts[i] - f);
    if (i == 0 || d < bestDist) {
      best = static_cast<int>(i);
      bestDist = d;
    }
  }
  return best;
}

// Walks from the current page in the flick's direction. With points 0.25 apart the threshold is
// 0.05. From index 1 going forward, a position of 0.27 is within 0.05 of 0.25 and stays on page 1;
// 0.33 is not, and the first point beyond it is 0.5, so the result is page 2. A position of 0.1,
// behind the start, also gives page 1.
int SnapScrollRect::FindNearest_FastSwipe(float f, const std::vector<float>& pts) const {
  const int n = static_cast<int>(pts.size());
  const int fallback = direction == 1 ? n - 1 : 0;
  if (index < 0 || index >= n || n < 2) return fallback;
  const float threshold = kFlickShare * (pts[1] - pts[0]);
  const int step = direction >= 0 ? 1 : -1;
  for (int i = index; i >= 0 && i < n; i += step) {
    const float p = pts[static_cast<size_t>(i)];
    // Being close enough counts for the starting page and its neighbour; a page further on is
    // taken when its point lies beyond the position. From index 1, a position of 0.6 lands on
    // index 3.
    if (std::abs(i - index) <= 1 && std::fabs(p - f) < threshold) return i;
    if ((step == 1 && p > f) || (step == -1 && p < f)) return i;
  }
  // Reached when no point lies beyond the position, as when the content is pulled past its end;
  // the last page that way is the answer.
  return fallback;
}

}  // namespace vellaby
