#pragma once
// The backend of headless runs: no sound, but a record of every play, so tests can check what
// played, on which source and how loud. Voices end when their clip's length has passed in real
// time, unless they loop.

#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace vellaby {

class NullAudioBackend final : public AudioBackend {
 public:
  struct PlayRecord {
    std::string clip;    // content path
    std::string source;  // name of the source's object
    float loudness = 0;  // 0..1: source volume, times the one-shot's scale
    bool loop = false;
    bool oneShot = false;
    int voice = 0;
  };

  bool Probe(const std::string& fullPath, float& seconds, std::string& error) override;
  int Play(const AudioClip& clip, const std::string& fullPath, float volume, bool loop,
           const std::string& source, bool oneShot) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  bool IsPlaying(int voice) const override;
  void Update(float realSeconds) override;

  const std::vector<PlayRecord>& plays() const { return plays_; }
  void ClearPlays() { plays_.clear(); }
  /// The current volume of a playing voice, or -1.
  float VoiceVolume(int voice) const;
  int playingCount() const { return static_cast<int>(voices_.size()); }

 private:
  struct Voice {
    float left;  // seconds; ignored when looping
    bool loop;
    float volume;
  };
  std::vector<PlayRecord> plays_;
  std::map<int, Voice> voices_;
  int next_ = 1;
};

}  // namespace vellaby
