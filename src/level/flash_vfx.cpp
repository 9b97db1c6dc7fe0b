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
  if (m_flashingTime > 0) m_flashingTime -= Time::deltaTime();
}

void FlashVfx::Flash(float time) {
  if (!gameObject()->activeInHierarchy()) return;
  // A second request would only replace the handle of the flash that runs, and StopFlash would
  // then stop nothing: the running flash keeps its handle and the request is dropped.
  if (m_isFlashing) return;
  m_flash = StartRoutine(FlashCo(time));
}

Routine FlashVfx::FlashCo(float time) {
  m_isFlashing = true;
  m_flashingTime = time;
  while (m_flashingTime > 0) {
    SetSpritesAlpha(flashColor);
    co_await WaitSeconds(flashRate);
    SetSpritesAlpha(normalColor);
    co_await WaitSeconds(flashRate);
    SetSpritesAlpha(flashColor);
    co_await WaitSeconds(flashRate);
    SetSpritesAlpha(normalColor);
  }
  m_isFlashing = false;
  co_await NextFrame();
}

void FlashVfx::StopFlash() {
  m_isFlashing = false;
  if (m_flash) StopRoutine(m_flash);
  m_flash = 0;
}

void FlashVfx::OnDisable() {
  SetSpritesAlpha(normalColor);
  StopFlash();
}

}  // namespace vellaby
