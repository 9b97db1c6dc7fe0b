#include "level/sprite_flasher.h"

namespace vellaby {

SpriteFlasher::SpriteFlasher() { Listen("FlashMe", &SpriteFlasher::FlashMe); }

void SpriteFlasher::Describe(Fields& f) {
  f("flashTime", flashTime);
  f("flashRate", flashRate);
  f("flashamount", flashamount);
  f("spriteRenderers", spriteRenderers);
}

void SpriteFlasher::SetFlashAmount(float v) {
  for (auto& r : spriteRenderers)
    if (r) r->material().SetFloat(kFlashAmount, v);
}

void SpriteFlasher::FlashMe() {
  if (!isActiveAndEnabled()) return;
  // One rhythm at a time: two loops running side by side would blink at random-looking times.
  if (flashRoutine) StopRoutine(flashRoutine);
  blinking_ = true;
  flashRoutine = StartRoutine(FlashCo());
}

Routine SpriteFlasher::FlashCo() {
  for (;;) {
    SetFlashAmount(flashamount);
    co_await WaitSeconds(flashRate);
    SetFlashAmount(0);
    co_await WaitSeconds(flashTime);
  }
}

void SpriteFlasher::OnDisable() {
  // Disabling only the component leaves its routines running; the blinking must end all the same.
  if (flashRoutine) StopRoutine(flashRoutine);
  flashRoutine = 0;
  blinking_ = false;
  SetFlashAmount(0);
}

}  // namespace vellaby
