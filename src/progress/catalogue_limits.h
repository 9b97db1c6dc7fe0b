#pragma once
// The most themes a catalogue may list, and the most levels a theme may have: every level is a
// save entry and a scene of its own, so a larger count is a mistake in the file. The level tools
// hold theme numbers to the same bound.

namespace vellaby {

inline constexpr int kMaxThemes = 100;
inline constexpr int kMaxLevelsPerTheme = 1000;

}  // namespace vellaby
