/*
 * Gives drawing widgets their shared behaviour: a rectangle added on Awake when the object has
 * none, a drawn colour multiplied from content, tint and opacity, and corner and hit queries
 * passed on to the RectTransform.
 */
#include "platform/ui/graphic.h"

#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {

void Graphic::Describe(Fields& f) {
  f("color", color_);
  f("raycastTarget", raycastTarget);
}

void Graphic::Awake() {
  if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

Color Graphic::DrawColor(const DrawContext& ctx) const {
  return {color_.r * stateTint_.r, color_.g * stateTint_.g, color_.b * stateTint_.b,
          color_.a * stateTint_.a * ctx.alpha};
}

void Graphic::Corners(Vec2 out[4]) const {
  if (auto* rt = rectTransform()) {
    rt->ScreenCorners(out);
  } else {
    // With no rectangle the corners all become zero, so callers never read uninitialised values.
    for (int i = 0; i < 4; ++i) out[i] = {};
  }
}

bool Graphic::Raycast(Vec2 pixels) const {
  auto* rt = rectTransform();
  return rt && rt->ContainsScreenPoint(pixels);
}

}  // namespace vellaby
