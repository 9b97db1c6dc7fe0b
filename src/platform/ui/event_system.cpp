#include "platform/ui/event_system.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace vellaby {
namespace {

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

std::vector<GameObject*> Chain(GameObject* o) {
  std::vector<GameObject*> out;
  for (; o; o = o->parent()) out.push_back(o);
  return out;
}

}  // namespace

EventSystem::EventSystem(Engine& engine) : engine_(engine) { engine.AddSystem(this); }
EventSystem::~EventSystem() { engine_.RemoveSystem(this); }

EventSystem& EventSystem::current() { return Engine::Current().Service<EventSystem>(); }

std::vector<Graphic*> EventSystem::RaycastAll(Vec2 pixels) const {
  // Canvases take the pointer in the order they are drawn, so what is seen on top is hit.
  std::vector<Canvas*> canvases;
  for (ScreenLayer* layer : engine_.Service<Renderer>().DrawOrder())
    if (auto* c = dynamic_cast<Canvas*>(layer); c && c->enabled() && c->isRootCanvas() &&
                                                 c->gameObject()->activeInHierarchy())
      canvases.push_back(c);
  if (!Letterbox(engine_.screenWidth(), engine_.screenHeight()).Contains(pixels)) return {};
  std::vector<Graphic*> hits;
  for (Canvas* c : canvases) {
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

bool EventSystem::IsPointerOverGameObject() const {
  return Raycast(engine_.input().mousePosition()) != nullptr;
}

void EventSystem::AfterInput() { Process(); }

void EventSystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void EventSystem::RemoveCanvas(Canvas* c) { std::erase(canvases_, c); }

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

GameObject* EventSystem::CurrentHit(Vec2 pos, bool force) {
  for (Canvas* c : canvases_) c->NoteChanges();
  CastKey key{pos, engine_.screenWidth(), engine_.screenHeight(),
              engine_.world().layoutRevision()};
  ReadFlags(flagsNow_);
  if (!force && haveCast_ && key == castKey_ && flagsNow_ == castFlags_) return castHit_.Get();
  castKey_ = key;
  castFlags_.swap(flagsNow_);
  haveCast_ = true;
  ++casts_;
  GameObject* hit = Raycast(pos);
  castHit_ = hit;
  return hit;
}

void EventSystem::Process() {
  const InputState& in = engine_.input();
  const Vec2 pos = in.mousePosition();
  data_.delta = pos - last_;
  data_.position = pos;
  last_ = pos;
  GameObject* hit = CurrentHit(pos, in.GetMouseButtonDown(0) || in.GetMouseButtonUp(0));
  data_.pointerCurrentRaycast = hit;

  // Enter and exit: every object left, from the old widget up to the common parent, and
  // every object entered.
  if (hovered_.Get() != hit) {
    auto oldChain = Chain(hovered_.Get());
    auto newChain = Chain(hit);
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
    data_.delta = {};
    GameObject* down = HandlerUp<IPointerDownHandler>(hit);
    if (down) Execute<IPointerDownHandler>(down, [this](auto& h) { h.OnPointerDown(data_); });
    GameObject* press = down ? down : HandlerUp<IPointerClickHandler>(hit);
    data_.pointerPress = press;
    data_.pointerDrag = HandlerUp<IDragHandler>(hit);
    held_ = true;
  }

  if (held_ && data_.pointerDrag) {
    GameObject* drag = data_.pointerDrag.Get();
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
    if (data_.dragging && data_.pointerDrag && data_.delta.SqrLength() > 0)
      Execute<IDragHandler>(data_.pointerDrag.Get(), [this](auto& h) { h.OnDrag(data_); });
  }

  if (in.GetMouseButtonUp(0) && held_) {
    if (GameObject* press = data_.pointerPress.Get()) {
      Execute<IPointerUpHandler>(press, [this](auto& h) { h.OnPointerUp(data_); });
      if (data_.eligibleForClick && HandlerUp<IPointerClickHandler>(hit) == press)
        Execute<IPointerClickHandler>(press, [this](auto& h) { h.OnPointerClick(data_); });
    }
    if (data_.dragging && data_.pointerDrag)
      Execute<IEndDragHandler>(data_.pointerDrag.Get(), [this](auto& h) { h.OnEndDrag(data_); });
    data_.pointerPress = nullptr;
    data_.pointerDrag = nullptr;
    data_.dragging = false;
    data_.eligibleForClick = false;
    held_ = false;
  }
}

}  // namespace vellaby
