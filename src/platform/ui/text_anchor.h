#pragma once
// Where content sits in a box: three rows (upper, middle, lower) of three columns.

#include <array>
#include <string_view>

#include "platform/core/fields.h"

namespace vellaby {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
  LowerCenter, LowerRight
};

template <>
struct EnumNames<TextAnchor> {
  static constexpr std::array<std::string_view, 9> names{
      "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
      "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};

/// 0 left, 0.5 centre, 1 right.
inline float AnchorX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
/// 0 upper, 0.5 middle, 1 lower (measured down from the top).
inline float AnchorDown(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace vellaby
