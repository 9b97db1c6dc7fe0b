/*
 * Times voices instead of sounding them. Play logs the request and opens a voice holding the
 * clip's length; Update counts that down, and a voice is playing for as long as it is in voices_.
 */
#include "platform/audio/null_audio_backend.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_file.h"

namespace vellaby {

bool NullAudioBackend::Probe(const std::string& fullPath, float& seconds, std::string& error) {
  return ReadSoundLength(fullPath, seconds, error);
}

int NullAudioBackend::Play(const AudioClip& clip, const std::string&, float volume, bool loop,
                           const std::string& source, bool oneShot) {
  const int v = next_++;
  plays_.push_back({clip.path(), source, volume, loop, oneShot, v});
  // A silent clip is still recorded and numbered, but its voice counts as ended at once.
  if (clip.playable()) voices_[v] = {clip.length(), loop, volume};
  return v;
}

void NullAudioBackend::Stop(int voice) { voices_.erase(voice); }

void NullAudioBackend::SetVolume(int voice, float volume) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

bool NullAudioBackend::IsPlaying(int voice) const { return voices_.count(voice) != 0; }

float NullAudioBackend::VoiceVolume(int voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? -1.0f : it->second.volume;
}

void NullAudioBackend::Update(float realSeconds) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    // Looping voices skip the subtraction. With 0.05 s left, a 0.02 s frame leaves 0.03; at 0 or
    // less the voice is removed.
    if (!it->second.loop && (it->second.left -= realSeconds) <= 0) it = voices_.erase(it);
    else ++it;
  }
}

}  // namespace vellaby
