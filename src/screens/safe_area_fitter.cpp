/*
 * Turns the safe area from pixels into fractions of the screen for the anchors: a 100-pixel inset
 * on a 2000-pixel width puts the left anchor at 0.05.
 */
#include "screens/safe_area_fitter.h"

#include "platform/core/game_object.h"
#include "platform/render/screen.h"

namespace vellaby {

void SafeAreaFitter::Awake() {
  RectTransform* rt = gameObject()->GetComponent<RectTransform>();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (!rt || w <= 0 || h <= 0) return;
  const PixelRect safe = Screen::safeArea();
  rt->SetAnchors({safe.x / w, safe.y / h}, {(safe.x + safe.w) / w, (safe.y + safe.h) / h});
}

}  // namespace vellaby
