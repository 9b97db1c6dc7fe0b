/*
 * Builds the multi-step effects by chaining tweens: the next one starts in the completion callback
 * of the one before. A start value is set by a tween of zero length, so setting it goes through
 * the same chain as the movement. Callbacks can run after the caller has returned, so they hold a
 * Ref and test it before touching an object that may be gone. The pulse loop is a routine instead;
 * it waits out one pulse and then starts the next.
 */
#include "screens/tween_utils.h"

#include "platform/core/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace vellaby {
namespace {

Vec2 XY(Vec3 v) { return {v.x, v.y}; }

// Scale and rotation tweens belong to the object; a Transform has no handle of its own.
Ref<GameObject> Owner(Transform& t) { return Ref<GameObject>(&t.gameObject()); }

void Pulse(Ref<GameObject> obj, float to, float back, float time, bool unscaled) {
  if (!obj) return;
  Tweens::Scale(obj->transform(), to, time).SetUpdate(unscaled).OnComplete([obj, back, time, unscaled] {
    if (obj) Tweens::Scale(obj->transform(), back, time).SetUpdate(unscaled);
  });
}

// The routine holds the object's handle, not the Transform reference it was given.
Routine BlinkLoop(Ref<GameObject> obj, float inScale, float outScale, float time, float rate,
                  bool unscaled) {
  if (obj) Tweens::Kill(obj->transform(), false);
  while (obj) {
    Pulse(obj, inScale, outScale, time, unscaled);
    // Both halves of the pulse plus the rest: a time of 0.35 and a rate of 0.1 wait 0.8 s.
    const float rest = time * 2 + rate;
    // The wait follows the same clock as the tweens; on the other one a paused game would put
    // pulses and waits out of step.
    if (unscaled) co_await WaitRealSeconds(rest);
    else co_await WaitSeconds(rest);
  }
}

template <class Target>
void FadeFromTo(Target* target, float startVal, float endVal, float time, bool unscaled) {
  if (!target) return;
  Ref<Target> ref(target);
  Tweens::Fade(target, startVal, 0).SetUpdate(unscaled).OnComplete([ref, endVal, time, unscaled] {
    if (ref) Tweens::Fade(ref.Get(), endVal, time).SetUpdate(unscaled);
  });
}

}  // namespace

void TweenUtils::LineMoveInOut(RectTransform* trans, Vec3 startPos, Vec3 inPos, Vec3 outPos,
                               float time, float inDelay, float outDelay, bool ignoreTimescale,
                               std::function<void()> InComplete,
                               std::function<void()> OutComplete) {
  if (!trans) return;
  Tweens::Kill(trans, false);
  trans->gameObject()->SetActive(false);
  Ref<RectTransform> ref(trans);
  const bool unscaled = ignoreTimescale;
  auto out = [ref, outPos, time, outDelay, unscaled, InComplete, OutComplete] {
    // Runs before the handle is tested, so it is called even when the object has gone, and an
    // object it destroys itself is caught below.
    if (InComplete) InComplete();
    if (!ref) return;
    Tweens::AnchorPos(ref.Get(), XY(outPos), time)
        .SetDelay(outDelay)
        .SetUpdate(unscaled)
        .OnComplete([ref, OutComplete] {
          if (OutComplete) OutComplete();
          if (ref) ref->gameObject()->SetActive(false);
        });
  };
  auto in = [ref, inPos, time, inDelay, unscaled, out] {
    if (!ref) return;
    // Shown before the delay counts, so the object stands at startPos for inDelay seconds. With
    // time 0.5, inDelay 0.2 and outDelay 1 the whole run takes about 0.2 + 0.5 + 1 + 0.5 = 2.2 s.
    ref->gameObject()->SetActive(true);
    Tweens::AnchorPos(ref.Get(), XY(inPos), time).SetDelay(inDelay).SetUpdate(unscaled).OnComplete(out);
  };
  Tweens::AnchorPos(trans, XY(startPos), 0).SetUpdate(unscaled).OnComplete(in);
}

Routine TweenUtils::ScaleBlinkLoop(Transform& trans, float inScale, float outScale, float time,
                                   float rate, bool ignoreTimescale) {
  // Not a routine itself: the handle is taken at the call, while the reference is still valid.
  return BlinkLoop(Owner(trans), inScale, outScale, time, rate, ignoreTimescale);
}

void TweenUtils::ScaleBlink(Transform& trans, float startScale, float outScale, float time,
                            bool ignoreTimescale) {
  Ref<GameObject> obj = Owner(trans);
  Tweens::Kill(trans, false);
  Tweens::Scale(trans, startScale, 0).SetUpdate(ignoreTimescale).OnComplete(
      [obj, startScale, outScale, time, ignoreTimescale] {
        Pulse(obj, outScale, startScale, time, ignoreTimescale);
      });
}

void TweenUtils::CanvasGroup_Fade(CanvasGroup* canvasGroup, float startVal, float endVal,
                                  float time, bool ignoreTimescale) {
  FadeFromTo(canvasGroup, startVal, endVal, time, ignoreTimescale);
}

void TweenUtils::Image_Fade(Image* image, float startVal, float endVal, float time,
                            bool ignoreTimescale) {
  // Graphic is named because deduction would pick Image; this way Image and Text share one fade
  // and one handle type.
  FadeFromTo<Graphic>(image, startVal, endVal, time, ignoreTimescale);
}

void TweenUtils::Text_Fade(Text* text, float startVal, float endVal, float time,
                           bool ignoreTimescale) {
  FadeFromTo<Graphic>(text, startVal, endVal, time, ignoreTimescale);
}

void TweenUtils::RotScale(GameObject* obj, float scale, float rotZ, float time,
                          std::function<void()> onComplete, bool ignoreTimescale) {
  if (!obj) return;
  Transform& t = obj->transform();
  Vec3 e = t.localEulerAngles();
  // x and y are passed back as read, so the turn is meant for z alone.
  Tweens::Rotate(t, {e.x, e.y, rotZ}, time, RotateMode::Fast)
      .SetUpdate(ignoreTimescale)
      .OnComplete(onComplete);
  Tweens::Scale(t, scale, time).SetUpdate(ignoreTimescale).OnComplete(onComplete);
}

}  // namespace vellaby
