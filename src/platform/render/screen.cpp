/*
 * Fits the game area into the window and derives the screen's size and pointer mapping from it,
 * computed afresh from the current engine on each call.
 */
#include "platform/render/screen.h"

#include <cmath>

#include "platform/core/engine.h"

namespace vellaby {

PixelRect Letterbox(int width, int height, float aspect) {
  // At least 1, so a zero-sized window cannot divide by zero.
  float w = static_cast<float>(std::max(1, width)), h = static_cast<float>(std::max(1, height));
  if (aspect <= 0) return {0, 0, w, h};
  // Whole pixels, so sprite edges do not shimmer as the window is resized.
  if (w / h > aspect) {
    // For 2000x1000 at 16:9, 1777.8 rounds to 1778 and the left bar is 111.
    float vw = std::round(h * aspect);
    return {std::floor((w - vw) * 0.5f), 0, vw, h};
  }
  float vh = std::round(w / aspect);
  return {0, std::floor((h - vh) * 0.5f), w, vh};
}

PixelRect Screen::viewport() {
  Engine& e = Engine::Current();
  return Letterbox(e.screenWidth(), e.screenHeight());
}
int Screen::width() { return static_cast<int>(viewport().w); }
int Screen::height() { return static_cast<int>(viewport().h); }
PixelRect Screen::safeArea() {
  PixelRect v = viewport();
  return {0, 0, v.w, v.h};
}
// Not clamped: a pointer over the left or bottom bar gives a negative coordinate.
Vec2 Screen::ToGameArea(Vec2 p) { return p - viewport().min(); }

}  // namespace vellaby
