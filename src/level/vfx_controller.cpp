/*
 * Ties an effect's sound and camera shake to its being enabled: Awake finds the audio source,
 * OnEnable plays through it and shakes the camera, and OnDisable stops it.
 */
#include "level/vfx_controller.h"

#include "audio/audio_controller.h"
#include "level/cam_controller.h"

namespace vellaby {

VfxController::VfxController() { Listen("CameraShakeVFX", &VfxController::CameraShakeVFX); }

void VfxController::Describe(Fields& f) {
  f("useCameraShake", useCameraShake);
  f("shakeDuration", shakeDuration);
  f("shakeAmount", shakeAmount);
  f("decreaseFactor", decreaseFactor);
  f("sounds", sounds);
}

void VfxController::Awake() { aus = gameObject()->GetComponent<AudioSource>(); }

void VfxController::OnEnable() {
  if (AudioController::HasInstance()) AudioController::Ins()->PlaySound(sounds, aus.Get());
  CameraShakeVFX();
}

void VfxController::OnDisable() {
  if (aus) aus->Stop();
}

void VfxController::CameraShakeVFX() {
  // Needs both a camera controller and the flag, so a "CameraShakeVFX" message shakes nothing
  // while useCameraShake is off.
  if (CamController* cam = CamController::Find(); cam && useCameraShake)
    cam->ShakeTrigger(shakeDuration, shakeAmount, decreaseFactor);
}

}  // namespace vellaby
