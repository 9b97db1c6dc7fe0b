#pragma once
// Where sound goes: a device (SDL_mixer) or nowhere (the null backend of headless runs, which
// remembers what would have played). Voices are numbered from 1; 0 is no voice.

#include <string>

namespace vellaby {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// How long the clip at `fullPath` plays; false with `error` when it cannot be played.
  virtual bool Probe(const std::string& fullPath, float& seconds, std::string& error) = 0;
  /// Starts the clip at `volume` (0..1); `source` names the audio source, for diagnostics.
  /// Returns the voice, or 0 if nothing plays.
  virtual int Play(const AudioClip& clip, const std::string& fullPath, float volume, bool loop,
                   const std::string& source, bool oneShot) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  /// Once a frame, with the real seconds that passed.
  virtual void Update(float /*realSeconds*/) {}
};

}  // namespace vellaby
