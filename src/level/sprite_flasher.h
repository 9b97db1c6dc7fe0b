#pragma once
// SpriteFlasher: blinks a group of sprites towards white through their material's "_FlashAmount":
// `flashamount` for `flashRate` seconds, then none for `flashTime` seconds, over and over until
// the flasher or its object is disabled. A hanging character carries one and blinks from its
// first hit until it has fallen.

#include <vector>

#include "platform/render/sprite_renderer.h"

namespace vellaby {

class SpriteFlasher : public Component {
  VELLABY_COMPONENT(SpriteFlasher)

 public:
  SpriteFlasher();

  /// Seconds between blinks.
  float flashTime = 1;
  /// Seconds a blink lasts.
  float flashRate = 0.1f;
  /// How white a blink is, 0 to 1.
  float flashamount = 1;
  std::vector<Ref<SpriteRenderer>> spriteRenderers;
  RoutineId flashRoutine = 0;

  void Describe(Fields& f) override;
  void OnDisable() override;

  /// Blinks now and then on; a call while blinking starts the rhythm over with a blink at once.
  /// Nothing while the flasher or its object is disabled.
  void FlashMe();
  /// Sets "_FlashAmount" on each renderer's own material.
  void SetFlashAmount(float flashamount);
  bool blinking() const { return blinking_; }

 private:
  Routine FlashCo();
  bool blinking_ = false;
};

}  // namespace vellaby
