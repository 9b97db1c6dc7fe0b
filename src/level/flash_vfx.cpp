#include "level/flash_vfx.h"

#include "platform/core/engine.h"

namespace vellaby {

FlashVfx::FlashVfx() {
  Listen("Flash", [this](const MessageArg& a) { Flash(ArgFloat(a)); });
  Listen("StopFlash", &FlashVfx::StopFlash);
}

void FlashVfx::Describe(Fields& f) {
  f("spriteRenderers", spriteRenderers);
  f("flashRate", flashRate);
  f("normalColor", normalColor);
  f("flashColor", flashColor);
}

void FlashVfx::SetSpritesAlpha(Color color) {
  for (auto& r : spriteRenderers)
    if (r) r->color = color;
}

void FlashVfx::Update() {
  if (flashingTime_ > 0) flashingTime_ -= Time::deltaTime();
}

void FlashVfx::Flash(float time) {
  if (!gameObject()->activeInHierarchy()) return;
  // A second request would only replace the handle of the flash that runs, and StopFlash would
  // then stop nothing: the running flash keeps its handle and the request is dropped.
  if (isFlashing_) return;
  flash_ = StartRoutine(FlashCo(time));
}

Routine FlashVfx::FlashCo(float time) {
  isFlashing_ = true;
  flashingTime_ = time;
  while (flashingTime_ > 0) {
    SetSpritesAlpha(flashColor);
    co_await WaitSeconds(flashRate);
    SetSpritesAlpha(normalColor);
    co_await WaitSeconds(flashRate);
    SetSpritesAlpha(flashColor);
    co_await WaitSeconds(flashRate);
    SetSpritesAlpha(normalColor);
  }
  isFlashing_ = false;
  co_await NextFrame();
}

void FlashVfx::StopFlash() {
  isFlashing_ = false;
  if (flash_) StopRoutine(flash_);
  flash_ = 0;
}

void FlashVfx::OnDisable() {
  SetSpritesAlpha(normalColor);
  StopFlash();
}

}  // namespace vellaby
