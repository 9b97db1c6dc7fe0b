#pragma once
// Tweens: a value driven from where it is to a target over a duration, after an optional delay,
// through an ease, in game time (scaled) or real time. The TweenRunner service advances them once
// per frame in the animation phase and runs completion callbacks from there.
//
//   Tweens::Scale(panel->transform(), 1.0f, 0.3f).SetEase(Ease::OutBack).SetUpdate(true)
//       .OnComplete([] { ... });
//
// Each tween holds its target's handle: once the target is destroyed the tween ends quietly,
// without its callback. The start value is read when the delay is over, so tweens chained
// through callbacks start from where the previous one left off.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/ease.h"

namespace vellaby {

class TweenRunner;
class RectTransform;
class CanvasGroup;
class Graphic;

/// Settings of a tween that is still running; every setter is a no-op once it has ended.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetEase(Ease ease);
  /// True: real time, independent of the time scale. False (the default): game time.
  TweenHandle& SetUpdate(bool unscaledTime);
  TweenHandle& OnComplete(std::function<void()> callback);
  bool IsActive() const;
  /// Ends the tween; with `complete` it jumps to its end value and runs its callback.
  void Kill(bool complete = false);
  uint64_t id() const { return id_; }

 private:
  friend class TweenRunner;
  TweenHandle(TweenRunner* runner, uint64_t id) : runner_(runner), id_(id) {}
  TweenRunner* runner_ = nullptr;
  uint64_t id_ = 0;
};

class TweenRunner : public EngineSystem {
 public:
  explicit TweenRunner(Engine& engine);
  ~TweenRunner() override;

  /// Called once the delay is over: reads the start value and returns the setter for an eased
  /// factor (0 at the start value, 1 at the end value).
  using Begin = std::function<std::function<void(float)>()>;

  /// A tween of `target` (its handle decides liveness and killing) over `duration` seconds.
  TweenHandle Add(HandleId target, float duration, Begin begin);
  /// Ends every tween of `target`; returns how many. Without `complete`, no callback runs.
  int Kill(HandleId target, bool complete = false);
  void KillAll();
  int activeCount() const;
  int CountFor(HandleId target) const;

  void Animate() override;

 private:
  friend class TweenHandle;
  struct Entry {
    uint64_t id = 0;
    HandleId target;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    Ease ease = Ease::Unset;
    bool unscaled = false;
    bool started = false;
    bool dead = false;
    Begin begin;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
  };
  Entry* Find(uint64_t id);
  void Finish(Entry& e, bool runCallback);
  bool TargetAlive(const Entry& e) const;

  Engine& engine_;
  std::vector<std::unique_ptr<Entry>> entries_;
  uint64_t nextId_ = 1;
};

enum class RotateMode { Fast, Beyond360 };

/// Tweens of common targets on the current engine's runner.
namespace Tweens {
/// The anchored position of a rect transform, in its canvas's units.
TweenHandle AnchorPos(RectTransform* rect, Vec2 to, float duration);
/// Uniform scale of a transform (all three axes).
TweenHandle Scale(Transform& transform, float to, float duration);
TweenHandle Scale(Transform& transform, Vec3 to, float duration);
/// Local Euler angles in degrees; Fast turns each axis the shortest way to its target.
TweenHandle Rotate(Transform& transform, Vec3 euler, float duration,
                   RotateMode mode = RotateMode::Fast);
TweenHandle LocalMove(Transform& transform, Vec3 to, float duration);
/// Alpha (0 to 1) of a canvas group, or of an image's or a text's colour.
TweenHandle Fade(CanvasGroup* group, float to, float duration);
TweenHandle Fade(Graphic* graphic, float to, float duration);
/// Any float: `get` reads the start, `set` writes each step; ends with `target`.
TweenHandle Float(Object* target, std::function<float()> get, std::function<void(float)> set,
                  float to, float duration);
/// Ends the tweens of an object (a transform's and a rect transform's tweens belong to their
/// object); returns how many.
int Kill(Object* target, bool complete = false);
int Kill(const Transform& transform, bool complete = false);
int Kill(RectTransform* rect, bool complete = false);
}  // namespace Tweens

}  // namespace vellaby
