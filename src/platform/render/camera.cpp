#include "platform/render/camera.h"

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"

namespace vellaby {

void Camera::Describe(Fields& f) {
  f("orthographicSize", orthographicSize);
  f.Check(orthographicSize > 0, "orthographicSize", "must be above 0 (half the view's height in units)");
  // A view a hundredth of a unit high draws a sprite of one unit a hundred screens across; one
  // ten thousand units high shrinks a level to a dot. Neither is a level.
  f.Check(orthographicSize <= 0 || (orthographicSize >= kMinOrthographicSize &&
                                    orthographicSize <= kMaxOrthographicSize),
          "orthographicSize", "must be from 0.01 to 10000 (half the view's height in units)");
  f("backgroundColor", backgroundColor);
  f("depth", depth);
}

Camera* Camera::main() {
  auto cams = FindObjectsOfType<Camera>();
  Camera* first = nullptr;
  for (Camera* c : cams) {
    if (!c->enabled()) continue;
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

float Camera::PixelsPerUnit() const {
  // The floor avoids dividing by zero; a game area 720 pixels high at size 5 gives 720 / 10 = 72.
  float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
  return Screen::viewport().h / (2.0f * size);
}

Vec2 Camera::ViewSize() const {
  PixelRect v = Screen::viewport();
  float ppu = PixelsPerUnit();
  return {v.w / ppu, v.h / ppu};
}

Affine2 Camera::WorldToPixels() const {
  float ppu = PixelsPerUnit();
  Vec2 centre = Screen::viewport().center();
  Vec2 eye = transform().position().xy();
  // Points are scaled before they are shifted, so the eye is scaled too and lands on the
  // viewport's centre.
  return {{ppu, 0}, {0, ppu}, centre - eye * ppu};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const { return WorldToPixels().Transform(world.xy()); }

Vec3 Camera::ScreenToWorldPoint(Vec2 pixels) const {
  return Vec3(WorldToPixels().Inverse().Transform(pixels));
}

}  // namespace vellaby
