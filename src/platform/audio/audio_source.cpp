/*
 * Drives the sounds of one object through the engine's audio backend. voice_ holds the number of
 * the main clip's voice, or 0 for none, and shots_ those of the one-shots. Methods that change
 * sound call Forget before they use a stored number, because it counts only for the backend that
 * gave it. Playing and setting the volume may create the audio service; stopping and isPlaying do
 * not.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"

namespace vellaby {

void AudioSource::Describe(Fields& f) {
  f("clip", clip_);
  f("loop", loop_);
  f("volume", volume_);
  f("playOnAwake", playOnAwake_);
  if (f.reading()) volume_ = std::clamp(volume_, 0.0f, 1.0f);
}

AudioSystem* AudioSource::System(bool make) const {
  if (!gameObject()) return nullptr;
  Engine& e = gameObject()->world().engine();
  return make ? &e.Service<AudioSystem>() : e.FindService<AudioSystem>();
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

// The null and SDL backends both number voices from 1, so a number kept across a swap could name
// another sound.
void AudioSource::Forget() {
  // Voices of a backend that has since been replaced mean nothing.
  if (AudioSystem* s = System(false); s && s->generation() != generation_) {
    voice_ = 0;
    shots_.clear();
    generation_ = s->generation();
  }
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  AudioSystem* s = System();
  if (!s) return;
  Forget();
  if (voice_) s->backend().SetVolume(voice_, volume_);
  // Each shot keeps its scale for this: at scale 0.5, a new volume of 0.8 gives 0.4.
  for (const OneShot& o : shots_) s->backend().SetVolume(o.voice, volume_ * o.scale);
}

void AudioSource::Play() {
  AudioSystem* s = System();
  if (!s || !isActiveAndEnabled()) return;
  Forget();
  if (voice_) s->backend().Stop(voice_);
  // Cleared before the clip check, so a source without a clip does not keep a stopped voice.
  voice_ = 0;
  if (!clip_) return;
  voice_ = s->backend().Play(*clip_, s->FullPath(clip_->path()), volume_, loop_, name(), false);
}

void AudioSource::Stop() {
  AudioSystem* s = System(false);
  if (!s) return;
  Forget();
  if (voice_) s->backend().Stop(voice_);
  for (const OneShot& o : shots_) s->backend().Stop(o.voice);
  voice_ = 0;
  shots_.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  AudioSystem* s = System();
  if (!s || !clip || !isActiveAndEnabled()) return;
  Forget();
  // Ended shots are dropped here, so the list does not grow with each play.
  std::erase_if(shots_, [s](const OneShot& o) { return !s->backend().IsPlaying(o.voice); });
  volumeScale = std::max(0.0f, volumeScale);
  // Volume 0.8 at scale 1.5 would be 1.2 and is capped at 1; the scale itself is stored uncapped.
  const float loudness = std::min(1.0f, volume_ * volumeScale);
  if (int v = s->backend().Play(*clip, s->FullPath(clip->path()), loudness, false, name(), true))
    shots_.push_back({v, volumeScale});
}

bool AudioSource::isPlaying() const {
  AudioSystem* s = System(false);
  // A const method cannot call Forget, so voices of another generation just count as not playing.
  if (!s || s->generation() != generation_) return false;
  if (voice_ && s->backend().IsPlaying(voice_)) return true;
  for (const OneShot& o : shots_)
    if (s->backend().IsPlaying(o.voice)) return true;
  return false;
}

}  // namespace vellaby
