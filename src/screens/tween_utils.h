#pragma once
// TweenUtils: small widget effects on the tween library. Each takes `ignoreTimescale`: true runs
// its tweens and waits on real time, false on game time. LineMoveInOut, ScaleBlinkLoop and
// ScaleBlink first kill what runs on their target (without completing it); the others add to it.

#include <functional>

#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace vellaby {

class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;

class TweenUtils {
 public:
  /// Hides `trans`, puts it at `startPos`, shows it and moves it to `inPos` after `inDelay`,
  /// then to `outPos` after `outDelay`, and hides it again. Positions are anchored positions
  /// (x, y used); times in seconds.
  static void LineMoveInOut(RectTransform* trans, Vec3 startPos, Vec3 inPos, Vec3 outPos,
                            float time, float inDelay, float outDelay, bool ignoreTimescale,
                            std::function<void()> InComplete = {},
                            std::function<void()> OutComplete = {});
  /// A pulse to `inScale` and back to `outScale`, each over `time`, then a rest of `rate`
  /// seconds, for ever. The caller starts the routine on one of its components; it ends with
  /// that component (or once `trans` is gone).
  static Routine ScaleBlinkLoop(Transform& trans, float inScale, float outScale, float time,
                                float rate, bool ignoreTimescale);
  /// One pulse: at `startScale` at once, to `outScale` over `time`, back over `time`.
  static void ScaleBlink(Transform& trans, float startScale, float outScale, float time,
                         bool ignoreTimescale);
  /// Alpha (0 to 1) set to `startVal` at once, then faded to `endVal` over `time`.
  static void CanvasGroup_Fade(CanvasGroup* canvasGroup, float startVal, float endVal, float time,
                               bool ignoreTimescale);
  static void Image_Fade(Image* image, float startVal, float endVal, float time,
                         bool ignoreTimescale);
  static void Text_Fade(Text* text, float startVal, float endVal, float time, bool ignoreTimescale);
  /// Turns `obj` to z angle `rotZ` (degrees, the shortest way) and scales it to `scale`, both
  /// over `time`. `onComplete` runs when each of the two tweens completes: twice.
  static void RotScale(GameObject* obj, float scale, float rotZ, float time,
                       std::function<void()> onComplete, bool ignoreTimescale);
};

}  // namespace vellaby
