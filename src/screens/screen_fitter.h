#pragma once
// ScreenFitter: stretches a sprite to the visible world width and/or height of the main camera,
// plus an offset. With both fitX and fitY the x offset is added twice (the second fit adds it to
// the first one's result), which content relies on as it stands.

#include "platform/render/sprite_renderer.h"

namespace vellaby {

class ScreenFitter : public Component {
  VELLABY_COMPONENT(ScreenFitter)
 public:
  Ref<SpriteRenderer> sp;
  bool resetScale = false;
  bool fitX = false;
  bool fitY = false;
  float offsetX = 0;
  float offsetY = 0;
  /// Fits only when Trigger is called, not when made.
  bool isOverride = false;

  void Describe(Fields& f) override;
  void Awake() override;
  void Trigger();
};

}  // namespace vellaby
