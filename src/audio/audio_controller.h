#pragma once
// AudioController: the one place that plays music and sound effects. It owns a music source and
// an effects source, holds the game's clips as named slots that content fills (the slot names
// are the contract with the sound files), picks random tracks and fades the music.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "progress/singleton.h"

namespace vellaby {

class AudioController : public Singleton<AudioController> {
  VELLABY_COMPONENT(AudioController)

 public:
  float musicVolume = 0.3f;
  float sfxVolume = 1.0f;
  Ref<AudioSource> musicAus;
  Ref<AudioSource> sfxAus;
  std::vector<AudioClipPtr> musics;
  AudioClipPtr bird, BombExplode, BookOpen, BookFlip, Failed, Fallen, Hit, ObstacleHit, RopeCut,
      Sheep, Shoot, Star, Success, Teleport, Unlock, reward, uiBtn;

  void Describe(Fields& f) override;

  /// A one-shot of `clip` at `sfxVolume` on `aus`, or on `sfxAus` when `aus` is null.
  void PlaySound(const AudioClipPtr& clip, AudioSource* aus = nullptr);
  /// A one-shot of a clip picked at random from `clips`.
  void PlaySound(const std::vector<AudioClipPtr>& clips, AudioSource* aus = nullptr);
  /// Starts a random track of `list` on the music source at `musicVolume`.
  void PlayMusic(const std::vector<AudioClipPtr>& list, bool loop);
  void PlayMusic(const AudioClipPtr& music, bool canLoop);
  /// The home screen's music: a random looping track, faded in to the saved music volume.
  void PlayMusic(const std::vector<AudioClipPtr>& clips);
  void SetMusicVolume(float vol);
  /// The player's music and effects volumes (0 to 1), as the volume sliders set them: heard at once
  /// and kept in the save record.
  void SetPlayerMusicVolume(float value);
  void SetPlayerSoundVolume(float value);
  void EnableAudio(bool isOn);
  /// Fades `audioSource` out over 0.3 s and stops it; nothing when it is already silent.
  void StopPlayMusic(AudioSource* audioSource);
  /// The fade routine (game time); start it on this component. Null `aus` fades the music.
  Routine Fade(float startVolume, float duration, float targetVolume, Ref<AudioSource> aus);
  void ForceStop();

  /// Plays a slot through the live controller, when there is one; levels and dialogs call this
  /// so a test scene without sound still runs.
  static void Play(AudioClipPtr AudioController::*slot);
};

}  // namespace vellaby
