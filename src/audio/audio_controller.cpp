/*
 * Plays one-shot effects and music tracks through two sources, and ramps volumes with a coroutine.
 * Each effect passes sfxVolume with its shot, while a track is set up on the music source and then
 * started. Fades take their level from the save record, which the player's music setter writes
 * together with musicVolume.
 */
#include "audio/audio_controller.h"

#include <algorithm>

#include "progress/game_data.h"

namespace vellaby {

void AudioController::Describe(Fields& f) {
  f("musicVolume", musicVolume);
  f("sfxVolume", sfxVolume);
  f("musicAus", musicAus);
  f("sfxAus", sfxAus);
  f("musics", musics);
  f("bird", bird);
  // The quoted key is the name content uses, so it stays as spelled even where it differs from the
  // field, as here and for "Falled".
  f("BomdExplode", BombExplode);
  f("BookOpen", BookOpen);
  f("BookFlip", BookFlip);
  f("Failed", Failed);
  f("Falled", Fallen);
  f("Hit", Hit);
  f("ObstacleHit", ObstacleHit);
  f("RopeCut", RopeCut);
  f("Sheep", Sheep);
  f("Shoot", Shoot);
  f("Star", Star);
  f("Success", Success);
  f("Teleport", Teleport);
  f("Unlock", Unlock);
  f("reward", reward);
  f("uiBtn", uiBtn);
}

void AudioController::Play(AudioClipPtr AudioController::*slot) {
  if (!HasInstance()) return;
  AudioController* a = Ins();
  a->PlaySound(a->*slot);
}

void AudioController::PlaySound(const AudioClipPtr& clip, AudioSource* aus) {
  AudioSource* source = aus ? aus : sfxAus.Get();
  if (clip && source) source->PlayOneShot(clip, sfxVolume);
}

void AudioController::PlaySound(const std::vector<AudioClipPtr>& clips, AudioSource* aus) {
  AudioSource* source = aus ? aus : sfxAus.Get();
  // Returning before the draw leaves the engine's random sequence where it was.
  if (clips.empty() || !source) return;
  int i = Engine::Current().random().Range(0, static_cast<int>(clips.size()));
  if (clips[static_cast<size_t>(i)]) source->PlayOneShot(clips[static_cast<size_t>(i)], sfxVolume);
}

void AudioController::PlayMusic(const std::vector<AudioClipPtr>& list, bool loop) {
  if (!musicAus || list.empty()) return;
  int i = Engine::Current().random().Range(0, static_cast<int>(list.size()));
  AudioSource* m = musicAus.Get();
  m->SetClip(list[static_cast<size_t>(i)]);
  m->SetLoop(loop);
  m->SetVolume(musicVolume);
  m->Play();
}

void AudioController::PlayMusic(const AudioClipPtr& music, bool canLoop) {
  if (!musicAus || !music) return;
  AudioSource* m = musicAus.Get();
  m->SetClip(music);
  m->SetLoop(canLoop);
  m->SetVolume(musicVolume);
  m->Play();
}

void AudioController::PlayMusic(const std::vector<AudioClipPtr>& clips) {
  PlayMusic(clips, true);
  StartRoutine(Fade(0.0f, 0.5f, GameData::Ins()->prefData.musicVol, {}));
}

// Changes the source alone: musicVolume and the save record keep their values, so the next
// PlayMusic goes back to musicVolume.
void AudioController::SetMusicVolume(float vol) {
  if (musicAus) musicAus->SetVolume(vol);
}

void AudioController::SetPlayerMusicVolume(float value) {
  musicVolume = value;
  if (musicAus) musicAus->SetVolume(value);
  GameData::Ins()->prefData.musicVol = value;
}

void AudioController::SetPlayerSoundVolume(float value) {
  sfxVolume = value;
  if (sfxAus) sfxAus->SetVolume(value);
  GameData::Ins()->prefData.soundVol = value;
}

// Both volume fields survive switching off, so switching on restores the levels, but it does not
// restart the stopped music.
void AudioController::EnableAudio(bool isOn) {
  if (!musicAus || !sfxAus) return;
  musicAus->SetVolume(isOn ? musicVolume : 0.0f);
  sfxAus->SetVolume(isOn ? sfxVolume : 0.0f);
  if (!isOn) musicAus->Stop();
}

void AudioController::StopPlayMusic(AudioSource* audioSource) {
  if (!audioSource || audioSource->volume() <= 0) return;
  StartRoutine(Fade(GameData::Ins()->prefData.musicVol, 0.3f, 0.0f, audioSource));
}

Routine AudioController::Fade(float startVolume, float duration, float targetVolume,
                              Ref<AudioSource> aus) {
  if (!aus) aus = musicAus;
  float elapsed = 0;
  while (elapsed < duration) {
    float step = Time::deltaTime();
    elapsed += step;
    // Fading from 0 to 0.6 over 0.5 s, 0.1 s of elapsed time gives 0.12. The clamp keeps a last
    // step that overshoots the duration exactly on the target. The source is tested on each pass
    // because the fade spans many frames.
    if (aus) aus->SetVolume(startVolume + (targetVolume - startVolume) *
                                              std::clamp(elapsed / duration, 0.0f, 1.0f));
    // At time scale 0 the step is 0: the fade waits a frame and makes no progress.
    if (step > 0) co_await WaitSeconds(step);
    else co_await NextFrame();
  }
  // Reaching zero also ends playback, even for a fade-in whose saved volume is 0.
  if (aus && aus->volume() <= 0) aus->Stop();
}

void AudioController::ForceStop() {
  if (musicAus) musicAus->Stop();
  if (sfxAus) sfxAus->Stop();
}

}  // namespace vellaby
