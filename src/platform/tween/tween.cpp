/*
 * Advances tweens over time and writes the blended values to their targets. Add queues an entry
 * with a begin function; once the delay is over, Animate calls begin, which reads the starting
 * value and returns the function that applies a factor. Each pass then applies the eased progress
 * until it reaches 1, where Finish makes the last step and runs the callback. Ended entries are
 * marked dead and erased at the end of an Animate pass, so callbacks can add or kill tweens while
 * a loop is running. Handles look their entry up by id, and one whose tween has ended changes
 * nothing.
 */
#include "platform/tween/tween.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {

// --- TweenHandle ---

TweenHandle& TweenHandle::SetDelay(float seconds) {
  // Animate subtracts the current delay from the elapsed time, so changing it on a running tween
  // shifts its progress.
  if (auto* e = runner_ ? runner_->Find(id_) : nullptr) e->delay = std::max(0.0f, seconds);
  return *this;
}
TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto* e = runner_ ? runner_->Find(id_) : nullptr) e->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::SetUpdate(bool unscaledTime) {
  if (auto* e = runner_ ? runner_->Find(id_) : nullptr) e->unscaled = unscaledTime;
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (auto* e = runner_ ? runner_->Find(id_) : nullptr) e->onComplete = std::move(callback);
  return *this;
}
bool TweenHandle::IsActive() const { return runner_ && runner_->Find(id_); }
void TweenHandle::Kill(bool complete) {
  if (auto* e = runner_ ? runner_->Find(id_) : nullptr) runner_->Finish(*e, complete);
}

// --- TweenRunner ---

TweenRunner::TweenRunner(Engine& engine) : engine_(engine) { engine.AddSystem(this); }
TweenRunner::~TweenRunner() { engine_.RemoveSystem(this); }

// Skips dead entries still in the list, so a handle turns inactive as soon as its tween ends, even
// inside its own completion callback.
TweenRunner::Entry* TweenRunner::Find(uint64_t id) {
  for (auto& e : entries_)
    if (e->id == id && !e->dead) return e.get();
  return nullptr;
}

// Nothing is read from the target yet, so a tween delayed behind another starts from the value
// that one left.
TweenHandle TweenRunner::Add(HandleId target, float duration, Begin begin) {
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  e->target = target;
  e->duration = std::max(0.0f, duration);
  e->begin = std::move(begin);
  uint64_t id = e->id;
  entries_.push_back(std::move(e));
  return TweenHandle(this, id);
}

bool TweenRunner::TargetAlive(const Entry& e) const {
  Object* o = Object::Resolve(e.target);
  return o && !o->IsDestroying();
}

void TweenRunner::Finish(Entry& e, bool runCallback) {
  if (e.dead) return;
  // Set before the callback runs, so a callback that kills the same tween again stops at the check
  // above.
  e.dead = true;
  if (!runCallback || !TargetAlive(e)) return;
  // A tween completed during its delay has not begun, so begin runs here to supply the function
  // for the final step.
  if (!e.started && e.begin) e.apply = e.begin();
  if (e.apply) e.apply(1.0f);
  if (e.onComplete) {
    auto cb = std::move(e.onComplete);
    // Logging the exception here lets the remaining tweens of the pass go on.
    try {
      cb();
    } catch (const std::exception& ex) {
      Log::Error("a tween's completion callback threw: {}", ex.what());
    }
  }
}

int TweenRunner::Kill(HandleId target, bool complete) {
  int n = 0;
  // Indices, not iterators: a completion callback may add tweens.
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Refers to the entry itself, not its slot in the list, so it stays valid when a callback
    // makes the list grow.
    Entry& e = *entries_[i];
    if (e.dead || !(e.target == target)) continue;
    Finish(e, complete);
    ++n;
  }
  return n;
}

void TweenRunner::KillAll() {
  // Values stay where the last step left them and no callbacks run; the next Animate erases the
  // entries.
  for (auto& e : entries_) e->dead = true;
}

int TweenRunner::activeCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const auto& e) { return !e->dead; }));
}

int TweenRunner::CountFor(HandleId target) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
    return !e->dead && e->target == target;
  }));
}

void TweenRunner::Animate() {
  const float scaled = engine_.clock().deltaTime();
  const float real = engine_.clock().unscaledDeltaTime();
  // Tweens made by callbacks during this pass take their first step next frame.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.dead) continue;
    if (!TargetAlive(e)) {
      e.dead = true;  // the target went: end quietly
      continue;
    }
    e.elapsed += e.unscaled ? real : scaled;
    if (e.elapsed < e.delay) continue;
    if (!e.started) {
      e.started = true;
      if (e.begin) e.apply = e.begin();
    }
    // With delay 0.2 and duration 0.5, elapsed 0.3 gives (0.3 - 0.2) / 0.5 = 0.2, which OutQuad
    // turns into 0.36. A zero duration counts as finished, which also avoids dividing by zero.
    float t = e.duration > 0 ? (e.elapsed - e.delay) / e.duration : 1.0f;
    if (t >= 1.0f) {
      Finish(e, true);
      continue;
    }
    if (e.apply) e.apply(Evaluate(e.ease, t));
  }
  // Left until after the loop, since erasing inside it would shift the indices still to be
  // visited.
  std::erase_if(entries_, [](const auto& e) { return e->dead; });
}

// --- Tweens ---

namespace Tweens {
namespace {

TweenRunner& Runner() { return Engine::Current().Service<TweenRunner>(); }

// The factor is not clamped, so overshoot comes through: from 0 to 10 with k = 1.1 gives 11.
Vec2 Lerp2(Vec2 a, Vec2 b, float k) { return a + (b - a) * k; }
Vec3 Lerp3(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }

}  // namespace

TweenHandle AnchorPos(RectTransform* rect, Vec2 to, float duration) {
  if (!rect || !rect->gameObject()) return {};
  Ref<RectTransform> ref(rect);
  // Registered under the game object, as Scale, Rotate and LocalMove are, so one Kill on the
  // object's transform ends them together.
  return Runner().Add(rect->gameObject()->Handle(), duration, [ref, to] {
    Vec2 from = ref->anchoredPosition();
    return std::function<void(float)>([ref, from, to](float k) {
      // Tested at each step because the target the runner watches is the game object, not this
      // component.
      if (ref) ref->SetAnchoredPosition(Lerp2(from, to, k));
    });
  });
}

TweenHandle Scale(Transform& transform, Vec3 to, float duration) {
  Ref<GameObject> ref(&transform.gameObject());
  return Runner().Add(ref.Id(), duration, [ref, to] {
    Vec3 from = ref->transform().localScale();
    return std::function<void(float)>([ref, from, to](float k) {
      if (ref) ref->transform().SetLocalScale(Lerp3(from, to, k));
    });
  });
}

TweenHandle Scale(Transform& transform, float to, float duration) {
  return Scale(transform, Vec3{to, to, to}, duration);
}

TweenHandle Rotate(Transform& transform, Vec3 euler, float duration, RotateMode mode) {
  Ref<GameObject> ref(&transform.gameObject());
  return Runner().Add(ref.Id(), duration, [ref, euler, mode] {
    Vec3 from = ref->transform().localEulerAngles();
    Vec3 delta = euler - from;
    // From 350 to 10 the plain difference is -340; wrapped it is 20, so the turn runs from 350
    // towards 370 and the last step sets 10.
    if (mode == RotateMode::Fast)
      delta = {mathf::WrapAngle(delta.x), mathf::WrapAngle(delta.y), mathf::WrapAngle(delta.z)};
    return std::function<void(float)>([ref, from, delta, euler](float k) {
      if (!ref) return;
      // The last step lands on the target as given, not on an equivalent angle.
      ref->transform().SetLocalEulerAngles(k >= 1.0f ? euler : from + delta * k);
    });
  });
}

TweenHandle LocalMove(Transform& transform, Vec3 to, float duration) {
  Ref<GameObject> ref(&transform.gameObject());
  return Runner().Add(ref.Id(), duration, [ref, to] {
    Vec3 from = ref->transform().localPosition();
    return std::function<void(float)>([ref, from, to](float k) {
      if (ref) ref->transform().SetLocalPosition(Lerp3(from, to, k));
    });
  });
}

TweenHandle Fade(CanvasGroup* group, float to, float duration) {
  if (!group) return {};
  Ref<CanvasGroup> ref(group);
  // Registered under the component itself, so a Kill through the transform does not end a fade.
  return Runner().Add(ref.Id(), duration, [ref, to] {
    float from = ref->alpha();
    return std::function<void(float)>([ref, from, to](float k) {
      if (ref) ref->SetAlpha(mathf::LerpUnclamped(from, to, k));
    });
  });
}

TweenHandle Fade(Graphic* graphic, float to, float duration) {
  if (!graphic) return {};
  Ref<Graphic> ref(graphic);
  return Runner().Add(ref.Id(), duration, [ref, to] {
    float from = ref->color().a;
    return std::function<void(float)>([ref, from, to](float k) {
      if (!ref) return;
      // Read afresh at each step, so red, green and blue changes made during the fade are kept.
      Color c = ref->color();
      c.a = mathf::LerpUnclamped(from, to, k);
      ref->SetColor(c);
    });
  });
}

TweenHandle Float(Object* target, std::function<float()> get, std::function<void(float)> set,
                  float to, float duration) {
  if (!target || !get || !set) return {};
  // The target serves as lifetime and kill key: once it is gone, set is not called again.
  return Runner().Add(target->Handle(), duration, [get, set, to] {
    float from = get();
    return std::function<void(float)>(
        [set, from, to](float k) { set(mathf::LerpUnclamped(from, to, k)); });
  });
}

int Kill(Object* target, bool complete) {
  if (!target) return 0;
  // Position tweens are registered under the game object, so the rect's own handle would not find
  // them.
  if (auto* rect = dynamic_cast<RectTransform*>(target)) return Kill(rect, complete);
  return Runner().Kill(target->Handle(), complete);
}

int Kill(const Transform& transform, bool complete) {
  return Runner().Kill(transform.gameObject().Handle(), complete);
}

int Kill(RectTransform* rect, bool complete) {
  if (!rect || !rect->gameObject()) return 0;
  return Runner().Kill(rect->gameObject()->Handle(), complete);
}

}  // namespace Tweens
}  // namespace vellaby
