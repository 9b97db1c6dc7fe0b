/*
 * Measures and draws a label. Draw works out the text at its final pixel size, converts the
 * measured block back to local units to align it in the rectangle, then hands the backend four
 * corners in pixels. The preferred sizes are measured at the unscaled font size instead.
 */
#include "platform/ui/text.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/render/fonts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {

void Text::Describe(Fields& f) {
  Graphic::Describe(f);
  f("text", text_);
  f("font", font);
  f("fontSize", fontSize);
  f("alignment", alignment);
  f("wrap", wrap);
}

const std::string& Text::fontFile() const {
  // The font is resolved again only when its name differs from the last one resolved.
  if (resolvedFor_ != font) {
    fontFile_ = FontLibrary::Shared().Resolve(font, Engine::Current().resources().root());
    resolvedFor_ = font;
  }
  return fontFile_;
}

float Text::preferredWidth() const {
  return FontLibrary::Shared().Measure(fontFile(), std::max(1, fontSize), text_, 0).x;
}

float Text::preferredHeight() const {
  auto* rt = rectTransform();
  // Preferred height depends on the current width when wrapping, so the width has to be settled
  // first.
  int wrapAt = wrap && rt ? static_cast<int>(std::floor(rt->size().x)) : 0;
  return FontLibrary::Shared().Measure(fontFile(), std::max(1, fontSize), text_, wrapAt).y;
}

void Text::Draw(DrawContext& ctx) {
  auto* rt = rectTransform();
  if (!rt || text_.empty()) return;
  Color c = DrawColor(ctx);
  if (c.a <= 0) return;
  UiRect r = rt->rect();
  TextRun run;
  run.fontFile = fontFile();
  run.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * ctx.scale)));
  run.text = text_;
  run.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(r.width * ctx.scale))) : 0;
  int column = static_cast<int>(alignment) % 3;
  run.align = column;
  Vec2 px = ctx.backend.TextSize(run);
  if (px.x <= 0 || px.y <= 0) return;
  // The matrix below applies the canvas scale again, so it is divided out here: 45 pixels at scale
  // 1.5 are 30 units.
  float w = px.x / ctx.scale, h = px.y / ctx.scale;
  float x = r.x + (r.width - w) * AnchorX(alignment);
  // y points up, so the fraction counts down from the top edge: 0 aligns the tops and 1 the
  // bottoms.
  float top = r.y + r.height - (r.height - h) * AnchorDown(alignment);
  float y = top - h;
  // Whole pixels keep glyphs crisp when the label is not turned or scaled.
  Affine2 m = ctx.canvas.CanvasToPixels() * rt->LocalToCanvas();
  Vec2 q[4] = {m.Transform({x, y}), m.Transform({x + w, y}), m.Transform({x + w, y + h}),
               m.Transform({x, y + h})};
  if (std::fabs(m.a.y) < 1e-4f && std::fabs(m.b.x) < 1e-4f) {
    // All corners move by the same amount, which keeps the block's size: a first corner at x 10.3
    // shifts everything by -0.3.
    Vec2 shift{std::round(q[0].x) - q[0].x, std::round(q[0].y) - q[0].y};
    for (auto& p : q) p += shift;
  }
  ctx.backend.DrawText(run, q, c);
}

}  // namespace vellaby
