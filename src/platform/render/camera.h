#pragma once
// An orthographic camera: it shows `orthographicSize` world units from the centre of the game area
// to its top edge, centred on its object's position.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/screen.h"

namespace vellaby {

/// The range of `orthographicSize` a content file may give.
inline constexpr float kMinOrthographicSize = 0.01f;
inline constexpr float kMaxOrthographicSize = 10000.0f;

class Camera : public Component {
  VELLABY_COMPONENT(Camera)
 public:
  float orthographicSize = 5;
  Color backgroundColor{0.56f, 0.83f, 0.95f, 1};
  /// Of several cameras the one with the lowest depth draws first.
  int depth = 0;

  void Describe(Fields& f) override;

  /// The camera tagged "MainCamera", else the first active camera; null when there is none.
  static Camera* main();

  /// World position to drawable pixels (y up), through the letterboxed game area.
  Vec2 WorldToScreenPoint(Vec3 world) const;
  /// Drawable pixels (as the pointer reads) to the world plane, z = 0.
  Vec3 ScreenToWorldPoint(Vec2 pixels) const;
  /// How many pixels one world unit covers.
  float PixelsPerUnit() const;
  /// World to drawable pixels as one matrix.
  Affine2 WorldToPixels() const;
  /// Width and height of the world the camera shows, in units.
  Vec2 ViewSize() const;
};

}  // namespace vellaby
