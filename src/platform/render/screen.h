#pragma once
// The game area: the window's drawable pixels letterboxed to the design aspect (16:9, the shape of
// the 1920x1080 reference), centred, with bars on the sides or at the top and bottom. Cameras and
// canvases draw into it and the pointer maps through it, so a click lands where it is seen.
//
// Pixel positions are drawable pixels with y up from the bottom edge, as the game reads its
// pointer (InputState::mousePosition).

#include "platform/core/math.h"

namespace vellaby {

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + w, y + h}; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
  bool operator==(const PixelRect&) const = default;
};

inline constexpr float kDesignWidth = 1920.0f;
inline constexpr float kDesignHeight = 1080.0f;
inline constexpr float kDesignAspect = kDesignWidth / kDesignHeight;

/// The largest rect of `aspect` (width / height) centred in a w x h drawable.
PixelRect Letterbox(int width, int height, float aspect = kDesignAspect);

/// The current engine's game area.
struct Screen {
  /// Width and height of the game area in pixels.
  static int width();
  static int height();
  /// The game area inside the drawable, in drawable pixels.
  static PixelRect viewport();
  /// The part of the game area no system UI covers, relative to the game area's bottom-left. A
  /// desktop window covers none of it.
  static PixelRect safeArea();
  /// A drawable pixel position (as the pointer reads) relative to the game area's bottom-left.
  static Vec2 ToGameArea(Vec2 drawablePixels);
};

}  // namespace vellaby
