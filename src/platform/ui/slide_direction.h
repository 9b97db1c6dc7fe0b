/*
 * Splits a slide direction into an axis and a sign, so that widgets can share one calculation for
 * all four.
 */
#pragma once
// Which way a slider or scrollbar grows from 0 to 1.

#include <array>
#include <string_view>

#include "platform/core/fields.h"

namespace vellaby {

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SlideDirection> {
  // The order must match the enumerators.
  static constexpr std::array<std::string_view, 4> names{"LeftToRight", "RightToLeft",
                                                         "BottomToTop", "TopToBottom"};
};

inline int SlideAxis(SlideDirection d) {
  return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft ? 0 : 1;
}
// When true, callers use 1 - v to convert between value and position.
inline bool SlideReversed(SlideDirection d) {
  return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

}  // namespace vellaby
