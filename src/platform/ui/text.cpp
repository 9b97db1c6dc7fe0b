/*
 * Measures, fits and draws a text label. Sizes are set in canvas units and multiplied by the
 * canvas scale to get whole pixels for the font library, then divided back for placing. A fitting
 * label goes through LayOut, which searches for a size and keeps its last result; a plain one is
 * handed to the backend at its fixed size.
 */
#include "platform/ui/text.h"

#include <algorithm>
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
  f("fit", fit);
  f("minFontSize", minFontSize);
}

const std::string& Text::fontFile() const {
  // `font` is a public field that can change without notice, so the name is compared on each call
  // and resolved again only when it differs.
  if (resolvedFor_ != font) {
    fontFile_ = FontLibrary::Shared().Resolve(font, Engine::Current().resources().root());
    resolvedFor_ = font;
  }
  return fontFile_;
}

namespace {
SystemLanguage EngineLanguage() {
  const Engine* engine = Engine::TryCurrent();
  return engine ? TextLanguage::Of(*engine) : SystemLanguage::Unknown;
}
}  // namespace

float Text::preferredWidth() const {
  return FontLibrary::Shared().Measure(fontFile(), std::max(1, fontSize), text_, 0, EngineLanguage()).x;
}

float Text::preferredHeight() const {
  auto* rt = rectTransform();
  // A wrap width of 0 stands for no wrapping.
  int wrapAt = wrap && rt ? static_cast<int>(std::floor(rt->size().x)) : 0;
  return FontLibrary::Shared().Measure(fontFile(), std::max(1, fontSize), text_, wrapAt, EngineLanguage()).y;
}

int Text::FitFloor() const {
  // The default floor for size 36 is 21.6, rounded to 22. The clamp keeps a floor set above
  // `fontSize` from enlarging the text.
  int floor = minFontSize > 0 ? minFontSize : static_cast<int>(std::lround(fontSize * 0.6f));
  return std::clamp(floor, 1, std::max(1, fontSize));
}

Text::Layout Text::LayOut(float scale) const {
  auto* rt = rectTransform();
  Vec2 box = rt ? rt->size() : Vec2{};
  LayoutKey key;
  key.text = text_;
  key.file = fontFile();
  // At scale 1.5 a size of 36 becomes 54 and its floor of 22 becomes 33. The box is rounded down
  // instead, so the fit is not made for more room than there is.
  key.maxSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
  key.minSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(FitFloor()) * scale)));
  key.boxW = std::max(1, static_cast<int>(std::floor(box.x * scale)));
  key.boxH = std::max(1, static_cast<int>(std::floor(box.y * scale)));
  key.wrap = wrap;
  key.fit = fit;
  key.language = EngineLanguage();
  if (hasLayout_ && key == layoutKey_) return layout_;
  Layout out;
  FontLibrary& fonts = FontLibrary::Shared();
  if (fit && !text_.empty()) {
    FontLibrary::Fitted f =
        fonts.Fit(key.file, key.maxSize, key.minSize, text_, key.boxW, key.boxH, wrap, key.language);
    out.pixelSize = f.pixelSize;
    out.lines = std::move(f.text);
    out.wrapWidth = 0;  // the lines are broken already
    out.extent = f.extent;
  } else {
    out.pixelSize = key.maxSize;
    out.lines = text_;
    out.wrapWidth = wrap ? key.boxW : 0;
    out.extent = fonts.Measure(key.file, out.pixelSize, text_, out.wrapWidth, key.language);
  }
  // Back to canvas units, so `scale` must not be zero.
  out.extent = {out.extent.x / scale, out.extent.y / scale};
  // Moved only now, because the measuring above still reads `key`.
  layoutKey_ = std::move(key);
  layout_ = out;
  hasLayout_ = true;
  return out;
}

void Text::Draw(DrawContext& ctx) {
  auto* rt = rectTransform();
  if (!rt || text_.empty()) return;
  Color c = DrawColor(ctx);
  if (c.a <= 0) return;
  UiRect r = rt->rect();
  TextRun run;
  run.fontFile = fontFile();
  run.language = static_cast<int>(EngineLanguage());
  if (fit) {
    Layout laid = LayOut(ctx.scale);
    run.pixelSize = laid.pixelSize;
    run.text = std::move(laid.lines);
    run.wrapWidth = 0;
  } else {
    run.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * ctx.scale)));
    run.text = text_;
    run.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(r.width * ctx.scale))) : 0;
  }
  // The anchors run in rows of three, so the remainder is the column: 0 left, 1 centre, 2 right.
  int column = static_cast<int>(alignment) % 3;
  run.align = column;
  Vec2 px = ctx.backend.TextSize(run);
  if (px.x <= 0 || px.y <= 0) return;
  float w = px.x / ctx.scale, h = px.y / ctx.scale;
  // Spreads the spare room by the anchor. A 120 by 40 text centred in a 200 by 100 box starts 40
  // from the left, with its top 30 below the box's. Text larger than the box makes the spare room
  // negative and spills over by the same shares.
  float x = r.x + (r.width - w) * AnchorX(alignment);
  float top = r.y + r.height - (r.height - h) * AnchorDown(alignment);
  float y = top - h;
  // Whole pixels keep glyphs crisp when the label is not turned or scaled.
  Affine2 m = ctx.canvas.CanvasToPixels() * rt->LocalToCanvas();
  Vec2 q[4] = {m.Transform({x, y}), m.Transform({x + w, y}), m.Transform({x + w, y + h}),
               m.Transform({x, y + h})};
  if (std::fabs(m.a.y) < 1e-4f && std::fabs(m.b.x) < 1e-4f) {
    // One shift for all four corners keeps the block's size: a first corner at 30.4 moves
    // everything by -0.4.
    Vec2 shift{std::round(q[0].x) - q[0].x, std::round(q[0].y) - q[0].y};
    for (auto& p : q) p += shift;
  }
  ctx.backend.DrawText(run, q, c);
}

}  // namespace vellaby
