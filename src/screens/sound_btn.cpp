/*
 * Start hooks PlaySound to the button that Awake found, and a click stays silent while there is no
 * AudioController.
 */
#include "screens/sound_btn.h"

#include "audio/audio_controller.h"

namespace vellaby {

void SoundBtn::Start() {
  Button* b = btn_.Get();
  if (!b) return;
  Ref<SoundBtn> self(this);
  b->onClick.AddListener([self] {
    if (self) self->PlaySound();
  });
}

void SoundBtn::PlaySound() {
  if (!AudioController::HasInstance()) return;
  AudioController* audio = AudioController::Ins();
  audio->PlaySound(sound ? sound : audio->uiBtn);
}

}  // namespace vellaby
