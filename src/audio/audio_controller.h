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
  AudioClipPtr bird, BomdExplode, BookOpen, BookFlip, Failed, Falled, Hit, ObstacleHit, RopeCut,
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

/// A scene's own music loop (each theme's levels name theirs): on start it takes over the music
/// source and fades in to the saved volume, unless that loop already plays, so going from one
/// level of a theme to the next carries the music on without a restart.
class ThemeMusic : public Component {
  VELLABY_COMPONENT(ThemeMusic)

 public:
  AudioClipPtr music;
  void Describe(Fields& f) override { f("music", music); }
  void Start() override;
};

}  // namespace vellaby
