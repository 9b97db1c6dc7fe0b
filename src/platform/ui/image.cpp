/*
 * Draws by keeping a rectangle and a uv window in step: the rectangle is first fitted to the
 * sprite's shape if asked, then both are cut for a partial fill, and the corners are finally
 * transformed to pixels. Without a sprite a plain box is filled instead.
 */
#include "platform/ui/image.h"

#include <cmath>

#include "platform/core/fields.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace vellaby {

void Image::Describe(Fields& f) {
  Graphic::Describe(f);
  f("sprite", sprite);
  f("imageType", type);  // "type" names the component in a file
  f("fillMethod", fillMethod);
  f("fillOrigin", fillOrigin);
  f("fillAmount", fillAmount_);
  f("preserveAspect", preserveAspect);
  // Reading writes the field directly, so the value is put through the setter to clamp it.
  if (f.reading()) SetFillAmount(fillAmount_);
}

void Image::SetFillAmount(float v) { fillAmount_ = mathf::Clamp01(v); }

void Image::Draw(DrawContext& ctx) {
  auto* rt = rectTransform();
  if (!rt) return;
  Color c = DrawColor(ctx);
  if (c.a <= 0) return;
  UiRect r = rt->rect();
  if (preserveAspect && sprite && sprite.pixelSize().x > 0 && sprite.pixelSize().y > 0) {
    Vec2 ps = sprite.pixelSize();
    // The smaller ratio fits both ways: a 50x50 sprite in a 200x100 rectangle gets k = 2 and draws
    // at 100x100.
    float k = std::min(r.width / ps.x, r.height / ps.y);
    Vec2 size = ps * k;
    r = {r.center().x - size.x * 0.5f, r.center().y - size.y * 0.5f, size.x, size.y};
  }
  // Taken before the fill cuts the rectangle, so the scale passed to DrawSprite does not change
  // with the fill amount.
  const Vec2 full = r.size();
  Vec2 uv0{0, 0}, uv1{1, 1};
  if (type == Type::Filled) {
    if (fillAmount_ <= 0) return;
    float k = fillAmount_;
    if (fillMethod == FillMethod::Horizontal) {
      if (fillOrigin == 0) {
        r.width *= k;
        uv1.x = k;
      } else {
        // Filling from the right moves the left edge: width 200 at 0.25 shifts x by 150, leaving
        // 50 wide with u from 0.75.
        r.x += r.width * (1 - k);
        r.width *= k;
        uv0.x = 1 - k;
      }
    } else {
      // uv v runs down from the picture's top.
      if (fillOrigin == 0) {
        r.height *= k;
        uv0.y = 1 - k;
      } else {
        r.y += r.height * (1 - k);
        r.height *= k;
        uv1.y = k;
      }
    }
  }
  Affine2 m = ctx.canvas.CanvasToPixels() * rt->LocalToCanvas();
  Vec2 q[4] = {m.Transform(r.min()), m.Transform({r.x + r.width, r.y}), m.Transform(r.max()),
               m.Transform({r.x, r.y + r.height})};
  if (!sprite) {
    // A plain rectangle: axis-aligned ones fill directly; turned ones are rare enough to skip.
    PixelRect box{q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y};
    if (box.w < 0) { box.x += box.w; box.w = -box.w; }
    if (box.h < 0) { box.y += box.h; box.h = -box.h; }
    ctx.backend.FillRect(box, c);
    return;
  }
  Vec2 ps = sprite.pixelSize();
  float drawn = std::max(m.a.Length() * full.x / std::max(1.0f, ps.x),
                         m.b.Length() * full.y / std::max(1.0f, ps.y));
  ctx.backend.DrawSprite(*sprite.data(), q, uv0, uv1, c, 0.0f, drawn);
}

}  // namespace vellaby
