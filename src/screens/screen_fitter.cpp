#include "screens/screen_fitter.h"

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"

namespace vellaby {

void ScreenFitter::Describe(Fields& f) {
  f("sp", sp);
  f("resetScale", resetScale);
  f("fitX", fitX);
  f("fitY", fitY);
  f("offsetX", offsetX);
  f("offsetY", offsetY);
  f("isOverride", isOverride);
}

void ScreenFitter::Awake() {
  if (!sp) sp = gameObject()->GetComponent<SpriteRenderer>();
  if (!isOverride) Trigger();
}

void ScreenFitter::Trigger() {
  SpriteRenderer* r = sp.Get();
  Camera* cam = Camera::main();
  if (!r || !cam || !r->sprite || Screen::height() <= 0) return;
  const float H = cam->orthographicSize * 2;
  const float W = H * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  const Vec2 size = r->sprite.worldSize();
  if (size.x <= 0 || size.y <= 0) return;
  Transform& t = r->gameObject()->transform();
  if (resetScale) t.SetLocalScale({1, 1, 1});
  if (!fitX && !fitY) return;
  // Each axis gets its offset once, whether it was fitted or kept: fitting both axes must not
  // add the width's offset twice.
  Vec3 s = t.localScale();
  if (fitX) s.x = W / size.x;
  if (fitY) s.y = H / size.y;
  s.x += offsetX;
  s.y += offsetY;
  t.SetLocalScale(s);
}

}  // namespace vellaby
