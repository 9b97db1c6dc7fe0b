#pragma once
// ToggleSprite: a sprite renderer that shows one of two sprites (a life icon full or empty).
// Content can switch it with the message "Toggle" and a flag.

#include "platform/render/sprite_renderer.h"

namespace vellaby {

class ToggleSprite : public Component {
  VELLABY_COMPONENT(ToggleSprite)

 public:
  ToggleSprite();

  Sprite on;
  Sprite off;
  Ref<SpriteRenderer> sp_;

  void Describe(Fields& f) override;
  void Awake() override;
  /// Shows `on` or `off`; nothing without a sprite renderer on the object.
  void Toggle(bool isOn);
};

}  // namespace vellaby
