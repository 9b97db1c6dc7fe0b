#pragma once
// A sound source on an object: one main clip (Play, Stop, loop) and any number of one-shots on
// top, all at the source's volume. Disabling the source or its object silences it.

#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace vellaby {

class AudioSystem;

class AudioSource final : public Component {
  VELLABY_COMPONENT(AudioSource)
 public:
  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  const AudioClipPtr& clip() const { return clip_; }
  /// Takes effect at the next Play; a playing clip plays on.
  void SetClip(AudioClipPtr clip) { clip_ = std::move(clip); }
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  /// 0..1; changes what is playing at once.
  float volume() const { return volume_; }
  void SetVolume(float volume);
  bool playOnAwake() const { return playOnAwake_; }

  /// Starts the clip from the beginning (a clip playing stops first).
  void Play();
  /// Stops the clip and every one-shot.
  void Stop();
  /// Plays `clip` once over whatever plays, at volume() x `volumeScale`.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
  /// True while the clip or a one-shot plays.
  bool isPlaying() const;

 private:
  struct OneShot {
    int voice;
    float scale;
  };
  /// The engine's audio system; made on first use only when `make` (stopping needs none).
  AudioSystem* System(bool make = true) const;
  void Forget();

  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  bool playOnAwake_ = false;

  int voice_ = 0;
  std::vector<OneShot> shots_;
  int generation_ = 0;  // of the backend the voices belong to
};

}  // namespace vellaby
