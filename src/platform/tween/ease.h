#pragma once
// Eases: stateless curves from progress 0..1 to a blend factor. `Ease::Unset` (0, what a record
// leaves when content sets no ease) stands for the default ease, OutQuad.

#include <array>
#include <string_view>

#include "platform/core/fields.h"

namespace vellaby {

enum class Ease {
  Unset, Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
  Count
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

template <>
struct EnumNames<Ease> {
  static constexpr std::array<std::string_view, static_cast<size_t>(Ease::Count)> names{
      "Unset", "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad",
      "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InQuint",
      "OutQuint", "InOutQuint", "InExpo", "OutExpo", "InOutExpo", "InCirc", "OutCirc",
      "InOutCirc", "InElastic", "OutElastic", "InOutElastic", "InBack", "OutBack", "InOutBack",
      "InBounce", "OutBounce", "InOutBounce"};
};

/// The eased factor for progress `t` in [0, 1]; exactly 0 at 0 and 1 at 1. Overshooting eases
/// (Back, Elastic) leave [0, 1] in between.
float Evaluate(Ease ease, float t);

}  // namespace vellaby
