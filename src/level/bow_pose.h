#pragma once
// BowPose: shows the drawn bow while the player pulls, so the archer visibly draws before the
// release; the firing animation takes over from the release on.

#include "level/bow_manager.h"
#include "platform/render/sprite_renderer.h"

namespace vellaby {

class BowPose : public Component {
  VELLABY_COMPONENT(BowPose)

 public:
  Ref<BowManager> bow;
  Ref<SpriteRenderer> bowRenderer;
  Sprite rest;
  Sprite drawn;

  void Describe(Fields& f) override {
    f("bow", bow);
    f("bowRenderer", bowRenderer);
    f("rest", rest);
    f("drawn", drawn);
  }
  void LateUpdate() override {
    if (!bow || !bowRenderer) return;
    const bool pulling = bow->IsDragging() && !bow->IsFiring() && bow->Distance() >= 0.05f;
    if (pulling && drawn) bowRenderer->sprite = drawn;
    else if (was_ && !pulling && !bow->IsFiring() && rest) bowRenderer->sprite = rest;
    was_ = pulling;
  }

 private:
  bool was_ = false;
};

}  // namespace vellaby
