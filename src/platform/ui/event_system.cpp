/*
 * Turns one frame's mouse and keyboard state into handler calls on the widget under the pointer
 * and on the one with the keyboard focus. AfterInput runs the pointer pass (Process) and then the
 * focus pass (Navigate), which reads the movement the first one stored in `data_`. Both rest on
 * the same hit test, a walk over the canvases in draw order; the pointer pass caches its result
 * until the position, the screen, the layout or a raycast flag changes. Press, drag and hover
 * state lives in members between frames. Draw adds the focus ring as a screen layer of its own.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace vellaby {
namespace {

// Gathers the enabled handlers into a list first, so a handler that adds or removes components
// while it runs does not disturb a loop over them. A null, dying or inactive object gives an empty
// list, which callers read as "no handler here".
template <class H>
std::vector<H*> HandlersOn(GameObject* o) {
  std::vector<H*> out;
  if (!o || o->IsDestroying() || !o->activeInHierarchy()) return out;
  for (auto& c : o->components())
    if (!c->IsDestroying())
      if (H* h = c->template As<H>(); h && c->isActiveAndEnabled()) out.push_back(h);
  return out;
}

/// The first object from `o` up through its parents with an enabled handler of H.
template <class H>
GameObject* HandlerUp(GameObject* o) {
  for (; o; o = o->parent())
    if (!HandlersOn<H>(o).empty()) return o;
  return nullptr;
}

// Calls `call` on the object's handlers of H. A handler may destroy the object, so the reference
// is tested before the next one runs. A standard exception is logged and the remaining handlers
// still get the event.
template <class H, class F>
void Execute(GameObject* o, F call) {
  Ref<GameObject> ref(o);
  for (H* h : HandlersOn<H>(o)) {
    if (!ref) return;
    try {
      call(*h);
    } catch (const std::exception& e) {
      Log::Error("a pointer event handler on '{}' threw: {}", ref ? ref->name : "?", e.what());
    }
  }
}

/// The rectangle a widget shows, in drawable pixels.
bool WidgetBounds(const Selectable& s, Vec2& lo, Vec2& hi) {
  const Graphic* g = s.targetGraphic.Get();
  if (!g) g = s.gameObject()->GetComponent<Graphic>();
  if (!g) return false;
  Vec2 c[4];
  // The corners may belong to a turned widget, so the result is the upright box around all four.
  g->Corners(c);
  lo = hi = c[0];
  for (const Vec2& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  // A box without area counts as not shown, which also keeps such a widget from taking the focus.
  return hi.x > lo.x && hi.y > lo.y;
}

// The middle of the widget's bounds in pixels, or (0, 0) when it has none.
Vec2 Centre(const Selectable& s) {
  Vec2 lo, hi;
  if (!WidgetBounds(s, lo, hi)) return {};
  return (lo + hi) * 0.5f;
}

// The object and its parents, innermost first; empty for null. Process relies on this order to
// find the nearest common parent.
std::vector<GameObject*> Chain(GameObject* o) {
  std::vector<GameObject*> out;
  for (; o; o = o->parent()) out.push_back(o);
  return out;
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
  engine.AddSystem(this);
  engine.Service<Renderer>().Register(this);
}
EventSystem::~EventSystem() {
  // The renderer was made first, so it is still there.
  if (auto* r = engine_.FindService<Renderer>()) r->Unregister(this);
  engine_.RemoveSystem(this);
}

EventSystem& EventSystem::current() { return Engine::Current().Service<EventSystem>(); }

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 pixels) const {
  // Canvases take the pointer in the order they are drawn, so what is seen on top is hit.
  std::vector<Canvas*> canvases;
  for (ScreenLayer* layer : engine_.Service<Renderer>().DrawOrder())
    if (auto* c = dynamic_cast<Canvas*>(layer); c && c->enabled() && c->isRootCanvas() &&
                                                 c->gameObject()->activeInHierarchy())
      canvases.push_back(c);
  // The bars around the letterboxed game area belong to no canvas, so a pointer there hits
  // nothing.
  if (!Letterbox(engine_.screenWidth(), engine_.screenHeight()).Contains(pixels)) return {};
  std::vector<Graphic*> hits;
  for (Canvas* c : canvases) {
    // Held by reference because the walk fetches the nodes itself and may refresh this list with
    // them; the nodes' index ranges must be read against the current list.
    const std::vector<Graphic*>& graphics = c->graphics();
    c->WalkNodes([&](const Canvas::Node& n, const UiWalkState& st) {
      if (!st.blocksRaycasts) return;
      if (st.clipped && !st.clip.Contains(pixels)) return;
      for (uint32_t i = n.graphicsBegin; i < n.graphicsEnd; ++i)
        if (Graphic* g = graphics[i]; g->enabled() && g->raycastTarget && g->Raycast(pixels))
          hits.push_back(g);
    });
  }
  std::reverse(hits.begin(), hits.end());  // drawn last, hit first
  return hits;
}

GameObject* EventSystem::Raycast(Vec2 pixels) const {
  auto hits = RaycastAll(pixels);
  return hits.empty() ? nullptr : hits.front()->gameObject();
}

// Casts afresh instead of using the hit cached by CurrentHit.
bool EventSystem::IsPointerOverGameObject() const {
  return Raycast(InputState::Of(engine_).mousePosition()) != nullptr;
}

// Process must come first: Navigate drops the focus when `data_.delta` shows movement. A press
// clears that delta, which is why Navigate tests the mouse button as well.
void EventSystem::AfterInput() {
  Process();
  Navigate();
}

Selectable* EventSystem::selected() const {
  GameObject* o = selected_.Get();
  return o ? o->GetComponent<Selectable>() : nullptr;
}

void EventSystem::SetSelected(Selectable* s) {
  if (Selectable* old = selected(); old && old != s) old->SetFocused(false);
  selected_ = s ? s->gameObject() : nullptr;
  // Remembers the layout in which the focus was given, so Navigate repeats the costly reachability
  // test only after the layout has moved on.
  selectedRevision_ = engine_.world().layoutRevision();
  if (s) s->SetFocused(true);
}

void EventSystem::SetNavigationHeld(bool held) {
  // The focus goes when gameplay takes the keys; one that Tab gave while it holds them stays.
  if (held && !navigationHeld_ && selected_) SetSelected(nullptr);
  navigationHeld_ = held;
}

// Tests a single point, the centre: a widget covered there by a popup is out of reach even if its
// edges show. Walking up from the hit lets a label inside a button count as the button.
bool EventSystem::Reachable(const Selectable& s) const {
  Vec2 lo, hi;
  if (!WidgetBounds(s, lo, hi)) return false;
  // What the pointer would hit at the widget's centre must be the widget or a part of it.
  for (GameObject* o = Raycast((lo + hi) * 0.5f); o; o = o->parent())
    if (o == s.gameObject()) return true;
  return false;
}

std::vector<Selectable*> EventSystem::FocusCandidates() const {
  std::vector<Selectable*> out;
  // The cheap tests stand first, since Reachable costs a full raycast for each widget that gets
  // that far.
  for (Selectable* s : engine_.world().FindObjectsOfType<Selectable>())
    if (s->isActiveAndEnabled() && s->IsInteractable() && Reachable(*s)) out.push_back(s);
  return out;
}

void EventSystem::Navigate() {
  InputState& in = InputState::Of(engine_);
  // The pointer took over.
  if (selected_ && (in.GetMouseButtonDown(0) || data_.delta.SqrLength() > 0)) SetSelected(nullptr);
  Selectable* sel = selected();
  // `selected_` can still name an object whose Selectable is gone, hence the test for a null `sel`
  // beside the enabled and interactable ones.
  if (selected_ && (!sel || !sel->isActiveAndEnabled() || !sel->IsInteractable())) {
    SetSelected(nullptr);
    sel = nullptr;
  }
  if (sel && engine_.world().layoutRevision() != selectedRevision_) {
    selectedRevision_ = engine_.world().layoutRevision();
    if (!Reachable(*sel)) {
      SetSelected(nullptr);
      sel = nullptr;
    }
  }
  if (navigationHeld_) {
    // Gameplay has the arrows and Space; Tab and Return still reach the buttons around it (a
    // level's pause button).
    if (in.GetKeyDown(KeyCode::Tab)) {
      // An empty direction means "the next in reading order", as for Tab below.
      MoveFocus({});
    } else if (sel && in.GetKeyDown(KeyCode::Return)) {
      in.UseKey(KeyCode::Return);
      Activate(*sel);
    }
    return;
  }
  Vec2 dir{};
  bool move = true;
  // One step a frame: the first key found in this order wins. Tab leaves `dir` at zero but keeps
  // `move` true.
  if (in.GetKeyDown(KeyCode::LeftArrow)) dir = {-1, 0};
  else if (in.GetKeyDown(KeyCode::RightArrow)) dir = {1, 0};
  else if (in.GetKeyDown(KeyCode::UpArrow)) dir = {0, 1};
  else if (in.GetKeyDown(KeyCode::DownArrow)) dir = {0, -1};
  else if (!in.GetKeyDown(KeyCode::Tab)) move = false;
  if (move) {
    MoveFocus(dir);
    return;
  }
  if (sel && (in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::Space))) {
    // Used up: a button bound to the same key must not fire as well.
    in.UseKey(KeyCode::Return);
    in.UseKey(KeyCode::Space);
    Activate(*sel);
  }
}

void EventSystem::MoveFocus(Vec2 dir) {
  std::vector<Selectable*> all = FocusCandidates();
  if (all.empty()) return;
  // Reading order: top to bottom, then left to right.
  auto before = [](Vec2 a, Vec2 b) {
    // Centres within a pixel in height form one row: 500.4 and 500.0 are ordered by x, while 502
    // comes before 500 because y points up.
    if (std::abs(a.y - b.y) > 1.0f) return a.y > b.y;
    return a.x < b.x;
  };
  std::stable_sort(all.begin(), all.end(),
                   [&](Selectable* a, Selectable* b) { return before(Centre(*a), Centre(*b)); });
  Selectable* cur = selected();
  auto at = std::find(all.begin(), all.end(), cur);
  // With no focus, or one that is no longer a candidate, any direction starts at the first widget.
  if (at == all.end()) {
    SetSelected(all.front());
    return;
  }
  if (dir.SqrLength() == 0) {
    // Past the last widget the focus wraps round to the first.
    SetSelected(++at == all.end() ? all.front() : *at);
    return;
  }
  const Vec2 from = Centre(*cur);
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* s : all) {
    if (s == cur) continue;
    const Vec2 v = Centre(*s) - from;
    // `along` is the distance in the wanted direction and `side` the distance across it. Going
    // right, a widget offset by (100, 30) has along 100 and side 30 and scores 160, so one at
    // (150, 0), scoring 150, is preferred. On a tie the earlier in reading order stays.
    const float along = v.x * dir.x + v.y * dir.y;
    const float side = std::abs(v.x * dir.y - v.y * dir.x);
    // Only what lies that way (within about 60 degrees of it) counts: a button barely above
    // and far to the side is not "up".
    if (along <= 1.0f || side > 2.0f * along) continue;
    // Off to the side counts double: the widget straight that way beats a nearer one askew.
    const float score = along + 2.0f * side;
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  // With nothing that way the focus stays where it is.
  if (best) SetSelected(best);
}

// Plays a whole click at the widget's centre: down, up, click. It uses event data of its own, so a
// mouse press or drag in progress in `data_` is left alone, and it tests the object between the
// steps because a handler may destroy it.
void EventSystem::Activate(Selectable& s) {
  Ref<GameObject> obj(s.gameObject());
  PointerEventData d;
  d.position = d.pressPosition = Centre(s);
  d.pointerCurrentRaycast = obj.Get();
  d.pointerPress = obj.Get();
  d.eligibleForClick = true;
  Execute<IPointerDownHandler>(obj.Get(), [&](auto& h) { h.OnPointerDown(d); });
  if (obj) Execute<IPointerUpHandler>(obj.Get(), [&](auto& h) { h.OnPointerUp(d); });
  if (obj) Execute<IPointerClickHandler>(obj.Get(), [&](auto& h) { h.OnPointerClick(d); });
}

int EventSystem::layerOrder() const { return std::numeric_limits<int>::max() - 1; }

void EventSystem::Draw(RenderBackend& backend) {
  Selectable* s = selected();
  if (!s || !backend.drawsPixels()) return;
  Vec2 lo, hi;
  if (!WidgetBounds(*s, lo, hi)) return;
  // A ring a little outside the widget, thick enough to see on any background.
  const float t = std::max(4.0f, static_cast<float>(engine_.screenHeight()) / 200.0f);
  const float gap = t;
  // Growing by the gap plus the thickness puts the band outside the gap: with 5.4 it covers 5.4 to
  // 10.8 pixels from the widget.
  lo = lo - Vec2{gap + t, gap + t};
  hi = hi + Vec2{gap + t, gap + t};
  const Color ring{1.0f, 0.84f, 0.2f, 1.0f};
  const Color edge{0.25f, 0.12f, 0.0f, 0.85f};
  auto frame = [&](Vec2 a, Vec2 b, float w, Color c) {
    backend.FillRect(PixelRect{a.x, a.y, b.x - a.x, w}, c);
    backend.FillRect(PixelRect{a.x, b.y - w, b.x - a.x, w}, c);
    backend.FillRect(PixelRect{a.x, a.y, w, b.y - a.y}, c);
    backend.FillRect(PixelRect{b.x - w, a.y, w, b.y - a.y}, c);
  };
  // The dark frame starts one pixel further out and is two pixels thicker, so one pixel of it
  // shows on either side of the bright ring drawn over it.
  frame(lo - Vec2{1, 1}, hi + Vec2{1, 1}, t + 2, edge);
  frame(lo, hi, t, ring);
}

// Adding a canvas twice has no effect. This list serves change detection in CurrentHit, while
// RaycastAll takes its canvases from the renderer. It holds plain pointers, so a canvas must be
// removed before it goes away.
void EventSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void EventSystem::RemoveCanvas(Canvas* c) { std::erase(canvases_, c); }

// These flags are plain fields that can change without moving the layout revision, so the cache
// keeps a copy of them. FlagsStill must read them in exactly this order.
void EventSystem::ReadFlags(std::vector<uint8_t>& out) const {
  out.clear();
  for (Canvas* c : canvases_) {
    const auto& graphics = c->graphics();
    for (const Canvas::Node& n : c->nodes()) {
      if (n.group) out.push_back(n.group->blocksRaycasts ? 1 : 0);
      for (uint32_t i = n.graphicsBegin; i < n.graphicsEnd; ++i)
        out.push_back(graphics[i]->raycastTarget ? 1 : 0);
    }
  }
}

namespace {

/// Whether the flags ReadFlags would write now are `kept`, compared as they are read.
bool FlagsStill(const std::vector<Canvas*>& canvases, const std::vector<uint8_t>& kept) {
  size_t i = 0;
  const size_t n = kept.size();
  for (Canvas* c : canvases) {
    const auto& graphics = c->graphics();
    for (const Canvas::Node& node : c->nodes()) {
      // The length is tested before the read, so extra flags count as a change; the final
      // comparison catches missing ones.
      if (node.group && (i >= n || kept[i++] != (node.group->blocksRaycasts ? 1 : 0))) return false;
      for (uint32_t g = node.graphicsBegin; g < node.graphicsEnd; ++g)
        if (i >= n || kept[i++] != (graphics[g]->raycastTarget ? 1 : 0)) return false;
    }
  }
  return i == n;
}

}  // namespace

GameObject* EventSystem::CurrentHit(Vec2 pos, bool force) {
  // Has to precede the key, because noticing a changed setting moves the layout revision that the
  // key records.
  for (Canvas* c : canvases_) c->NoteChanges();
  CastKey key{pos, engine_.screenWidth(), engine_.screenHeight(),
              engine_.world().layoutRevision()};
  if (!force && haveCast_ && key == castKey_ && FlagsStill(canvases_, castFlags_)) return castHit_.Get();
  castKey_ = key;
  ReadFlags(castFlags_);
  haveCast_ = true;
  ++casts_;
  GameObject* hit = Raycast(pos);
  castHit_ = hit;
  return hit;
}

void EventSystem::Process() {
  const InputState& in = InputState::Of(engine_);
  const Vec2 pos = in.mousePosition();
  data_.delta = pos - last_;
  data_.position = pos;
  last_ = pos;
  // A press or release forces a fresh cast, so clicks never depend on the cached hit.
  GameObject* hit = CurrentHit(pos, in.GetMouseButtonDown(0) || in.GetMouseButtonUp(0));
  data_.pointerCurrentRaycast = hit;

  // Enter and exit: every object left, from the old widget up to the common parent, and
  // every object entered.
  if (hovered_.Get() != hit) {
    auto oldChain = Chain(hovered_.Get());
    auto newChain = Chain(hit);
    // Moving from a label in button A to button B of the same panel, the label and A get an exit
    // and B an enter; the panel, common to both chains, gets neither.
    for (GameObject* o : oldChain) {
      if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) break;
      Execute<IPointerExitHandler>(o, [this](auto& h) { h.OnPointerExit(data_); });
    }
    hovered_ = hit;
    std::vector<GameObject*> entered;
    for (GameObject* o : newChain) {
      if (std::find(oldChain.begin(), oldChain.end(), o) != oldChain.end()) break;
      entered.push_back(o);
    }
    for (GameObject* o : entered)
      Execute<IPointerEnterHandler>(o, [this](auto& h) { h.OnPointerEnter(data_); });
  }

  if (in.GetMouseButtonDown(0)) {
    data_.pressPosition = pos;
    data_.eligibleForClick = true;
    data_.dragging = false;
    data_.used = false;
    // The movement that brought the pointer here is not part of a drag from this press.
    data_.delta = {};
    GameObject* down = HandlerUp<IPointerDownHandler>(hit);
    if (down) Execute<IPointerDownHandler>(down, [this](auto& h) { h.OnPointerDown(data_); });
    // The nearest down handler takes the press even if it handles no clicks, and then the release
    // raises none. The drag target is looked up separately and may be another object, such as a
    // list around the pressed button.
    GameObject* press = down ? down : HandlerUp<IPointerClickHandler>(hit);
    data_.pointerPress = press;
    data_.pointerDrag = HandlerUp<IDragHandler>(hit);
    held_ = true;
  }

  if (held_ && data_.pointerDrag) {
    GameObject* drag = data_.pointerDrag.Get();
    // Measured from the press position, so a slow drag adds up over frames. If the same object
    // takes both press and drag, the press is kept and a release over it can still click.
    if (!data_.dragging && Vec2::Distance(pos, data_.pressPosition) >= dragThreshold) {
      data_.dragging = true;
      Execute<IBeginDragHandler>(drag, [this](auto& h) { h.OnBeginDrag(data_); });
      // The press became a drag of something else: the pressed widget lets go, unclicked.
      if (data_.pointerPress && data_.pointerPress.Get() != drag) {
        Execute<IPointerUpHandler>(data_.pointerPress.Get(),
                                   [this](auto& h) { h.OnPointerUp(data_); });
        data_.eligibleForClick = false;
        data_.pointerPress = nullptr;
      }
    }
    // The target is tested again, since a begin handler may have destroyed it.
    if (data_.dragging && data_.pointerDrag && data_.delta.SqrLength() > 0)
      Execute<IDragHandler>(data_.pointerDrag.Get(), [this](auto& h) { h.OnDrag(data_); });
  }

  if (in.GetMouseButtonUp(0) && held_) {
    if (GameObject* press = data_.pointerPress.Get()) {
      Execute<IPointerUpHandler>(press, [this](auto& h) { h.OnPointerUp(data_); });
      // A click needs the release over the object that took the press; sliding off it first gives
      // an up without a click.
      if (data_.eligibleForClick && HandlerUp<IPointerClickHandler>(hit) == press)
        Execute<IPointerClickHandler>(press, [this](auto& h) { h.OnPointerClick(data_); });
    }
    if (data_.dragging && data_.pointerDrag)
      Execute<IEndDragHandler>(data_.pointerDrag.Get(), [this](auto& h) { h.OnEndDrag(data_); });
    // Cleared whatever the handlers did, so the next press starts afresh.
    data_.pointerPress = nullptr;
    data_.pointerDrag = nullptr;
    data_.dragging = false;
    data_.eligibleForClick = false;
    held_ = false;
  }
}

}  // namespace vellaby
