#pragma once
// VfxController: an effect object (a blast, a puff) that, each time it is enabled, plays one of
// its sounds on its own audio source and, when asked to, shakes the level camera. Putting it on an
// effect template is all it takes: the shake comes with every copy made.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"

namespace vellaby {

class VfxController : public Component {
  VELLABY_COMPONENT(VfxController)

 public:
  VfxController();

  bool useCameraShake = false;
  float shakeDuration = 0;
  float shakeAmount = 0.7f;
  float decreaseFactor = 1;
  Ref<AudioSource> aus;
  /// One of these plays, picked at random, each time the effect is enabled.
  std::vector<AudioClipPtr> sounds;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Shakes the level camera with this effect's values, if it uses the shake.
  void CameraShakeVFX();
};

}  // namespace vellaby
