#pragma once
// Sound through SDL_mixer: every clip is decoded once into a chunk (WAV and OGG), and each play
// takes a mixer channel.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

struct Mix_Chunk;

namespace vellaby {

class SdlAudioBackend final : public AudioBackend {
 public:
  /// Opens the default sound device; null with `error` set when there is none.
  static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
  ~SdlAudioBackend() override;

  bool Probe(const std::string& fullPath, float& seconds, std::string& error) override;
  int Play(const AudioClip& clip, const std::string& fullPath, float volume, bool loop,
           const std::string& source, bool oneShot) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  bool IsPlaying(int voice) const override;
  /// Decodes clips the page has probed but not yet decoded, a few milliseconds a frame.
  void Update(float realSeconds) override;

 private:
  SdlAudioBackend() = default;
  Mix_Chunk* Chunk(const std::string& fullPath, std::string* error);
  int ChannelOf(int voice) const;

  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<std::string> undecoded_;  // probed by their headers only, decoded in Update
  std::vector<int> channelVoice_;  // the voice each mixer channel last started
  int next_ = 1;
  int frequency_ = 0, channels_ = 0, bytesPerSample_ = 0;
};

}  // namespace vellaby
