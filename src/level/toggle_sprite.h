#pragma once
// ToggleSprite: a sprite renderer that shows one of two sprites (a life icon full or empty).

#include "platform/render/sprite_renderer.h"

namespace vellaby {

class ToggleSprite : public Component {
  VELLABY_COMPONENT(ToggleSprite)

 public:
  Sprite on;
  Sprite off;
  Ref<SpriteRenderer> m_sp;

  void Describe(Fields& f) override {
    f("on", on);
    f("off", off);
  }
  void Awake() override { m_sp = gameObject()->GetComponent<SpriteRenderer>(); }
  void Toggle(bool isOn) {
    if (m_sp) m_sp->sprite = isOn ? on : off;
  }
};

}  // namespace vellaby
