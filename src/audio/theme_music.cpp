/*
 * Hands the scene's clip to the shared music source and then starts a fade routine; a missing
 * clip, controller or source leaves whatever is playing alone.
 */
#include "audio/theme_music.h"

#include "audio/audio_controller.h"
#include "audio/theme_music.h"
#include "progress/game_data.h"

namespace vellaby {

void ThemeMusic::Start() {
  if (!music || !AudioController::HasInstance()) return;
  AudioController* audio = AudioController::Ins();
  AudioSource* m = audio->musicAus.Get();
  if (!m || (m->clip() == music && m->isPlaying())) return;
  const float target = GameData::HasInstance() ? GameData::Ins()->prefData.musicVol : audio->musicVolume;
  audio->PlayMusic(music, true);
  audio->StartRoutine(audio->Fade(0.0f, 0.5f, target, {}));
}

}  // namespace vellaby
