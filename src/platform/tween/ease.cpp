/*
 * Turns a tween's progress into a blend factor by choosing a Tweeny curve for the ease. Evaluate
 * settles both ends first, then switches on the ease, and the library curves all go through Run.
 * Run asks for the span from 0 to 1, so the curve's value is itself the factor.
 */
#include "platform/tween/ease.h"

#include <tweeny/easing.h>

namespace vellaby {
namespace {

template <class Curve>
float Run(float t) {
  // The arguments are position, start and end. The template keyword is required because run is a
  // member template of a type that depends on Curve.
  return Curve::template run<float>(t, 0.0f, 1.0f);
}

}  // namespace

float Evaluate(Ease ease, float t) {
  // The curves are exact in between; the ends are pinned so a finished tween lands exactly.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  using E = tweeny::easing;
  switch (ease) {
    // Goes one level deep, as the default is OutQuad: progress 0.5 gives 1 - 0.5 * 0.5 = 0.75.
    // Setting kDefaultEase to Unset would recurse without end.
    case Ease::Unset: return Evaluate(kDefaultEase, t);
    case Ease::Linear: return t;
    case Ease::InSine: return Run<E::sinusoidalInEasing>(t);
    case Ease::OutSine: return Run<E::sinusoidalOutEasing>(t);
    case Ease::InOutSine: return Run<E::sinusoidalInOutEasing>(t);
    case Ease::InQuad: return Run<E::quadraticInEasing>(t);
    case Ease::OutQuad: return Run<E::quadraticOutEasing>(t);
    case Ease::InOutQuad: return Run<E::quadraticInOutEasing>(t);
    case Ease::InCubic: return Run<E::cubicInEasing>(t);
    case Ease::OutCubic: return Run<E::cubicOutEasing>(t);
    case Ease::InOutCubic: return Run<E::cubicInOutEasing>(t);
    case Ease::InQuart: return Run<E::quarticInEasing>(t);
    case Ease::OutQuart: return Run<E::quarticOutEasing>(t);
    case Ease::InOutQuart: return Run<E::quarticInOutEasing>(t);
    case Ease::InQuint: return Run<E::quinticInEasing>(t);
    case Ease::OutQuint: return Run<E::quinticOutEasing>(t);
    case Ease::InOutQuint: return Run<E::quinticInOutEasing>(t);
    case Ease::InExpo: return Run<E::exponentialInEasing>(t);
    case Ease::OutExpo: return Run<E::exponentialOutEasing>(t);
    case Ease::InOutExpo: return Run<E::exponentialInOutEasing>(t);
    case Ease::InCirc: return Run<E::circularInEasing>(t);
    case Ease::OutCirc: return Run<E::circularOutEasing>(t);
    case Ease::InOutCirc: return Run<E::circularInOutEasing>(t);
    case Ease::InElastic: return Run<E::elasticInEasing>(t);
    case Ease::OutElastic: return Run<E::elasticOutEasing>(t);
    case Ease::InOutElastic: return Run<E::elasticInOutEasing>(t);
    // InBack dips below 0 early on and OutBack passes 1 before settling, so callers must blend
    // without clamping.
    case Ease::InBack: return Run<E::backInEasing>(t);
    case Ease::OutBack: return Run<E::backOutEasing>(t);
    case Ease::InOutBack: return Run<E::backInOutEasing>(t);
    case Ease::InBounce: return Run<E::bounceInEasing>(t);
    case Ease::OutBounce: return Run<E::bounceOutEasing>(t);
    case Ease::InOutBounce: return Run<E::bounceInOutEasing>(t);
    // Named, with no default label, so that a compiler can warn about a new ease that has no case.
    case Ease::Count: break;
  }
  return t;  // a value outside the list (bad data) eases linearly rather than failing
}

}  // namespace vellaby
