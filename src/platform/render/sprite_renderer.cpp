/*
 * Registers a sprite component with the renderer while it is enabled, and works out where its
 * picture lies in the world. Both bounds methods start from WorldQuad, so they follow the sprite's
 * size, pivot and transform.
 */
#include "platform/render/sprite_renderer.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/render/renderer.h"

namespace vellaby {

void SpriteRenderer::Describe(Fields& f) {
  f("sprite", sprite);
  f("color", color);
  f("sortingOrder", sortingOrder);
  f("flipX", flipX);
  f("flipY", flipY);
}

void SpriteRenderer::OnEnable() { serial_ = Engine::Current().Service<Renderer>().Register(this); }

void SpriteRenderer::OnDisable() {
  if (auto* r = Engine::Current().FindService<Renderer>()) r->Unregister(this);
}

void SpriteRenderer::WorldQuad(Vec2 out[4]) const {
  Vec2 size = sprite.worldSize();
  Vec2 pivot = sprite.data() ? sprite.data()->pivot : Vec2{0.5f, 0.5f};
  // Puts the pivot at the local origin: a 2 x 1 sprite with pivot (0.5, 0.5) runs from (-1, -0.5)
  // to (1, 0.5).
  Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
  Vec2 hi = lo + size;
  Affine2 m = transform().WorldMatrix();
  out[0] = m.Transform(lo);
  out[1] = m.Transform({hi.x, lo.y});
  out[2] = m.Transform(hi);
  out[3] = m.Transform({lo.x, hi.y});
}

Vec2 SpriteRenderer::boundsCenter() const {
  Vec2 q[4];
  WorldQuad(q);
  return (q[0] + q[2]) * 0.5f;
}

Vec2 SpriteRenderer::boundsSize() const {
  Vec2 q[4];
  WorldQuad(q);
  // The box is axis-aligned, so it grows as the quad turns: a unit square at 45 degrees measures
  // about 1.41 each way.
  float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (auto& p : q) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x1 - x0, y1 - y0};
}

}  // namespace vellaby
