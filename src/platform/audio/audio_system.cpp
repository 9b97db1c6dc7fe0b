/*
 * Owns the sound backend and a cache of clips keyed by content path. Clip fields in JSON reach
 * LoadClip through the current engine's service, and the resulting clip carries only a path and a
 * length. Replacing the backend empties the cache and advances the generation.
 */
#include "platform/audio/audio_system.h"

#include <filesystem>

#include "platform/audio/null_audio_backend.h"
#include "platform/audio/sound_file.h"
#include "platform/core/log.h"

namespace vellaby {

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
  auto null = std::make_unique<NullAudioBackend>();
  null_ = null.get();
  backend_ = std::move(null);
  engine.AddSystem(this);
}

AudioSystem::~AudioSystem() { engine_.RemoveSystem(this); }

// Unscaled time, so voices timed by the backend keep to real seconds whatever the game's time
// scale.
void AudioSystem::EndOfFrame() { backend_->Update(engine_.clock().unscaledDeltaTime()); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // Ignoring null keeps `backend_` always set, which EndOfFrame relies on.
  if (!backend) return;
  backend_ = std::move(backend);
  // Null for a real device, which is what makes LoadClip probe it.
  null_ = dynamic_cast<NullAudioBackend*>(backend_.get());
  clips_.clear();
  ++generation_;
}

std::string AudioSystem::FullPath(const std::string& path) const {
  return engine_.resources().FullPath(path);
}

AudioClipPtr AudioSystem::LoadClip(const std::string& path) {
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second;
  float seconds = 0;
  std::string error;
  // The headers are read first whatever the backend: a folder, a huge file or an hour of sound
  // is refused by name before a decoder reads it whole.
  const std::string full = FullPath(path);
  if (!ReadSoundLength(full, seconds, error) || (!null_ && !backend_->Probe(full, seconds, error))) {
    Log::Error("sound {}: {} (it will play nothing)", path, error);
    // A failed probe may follow a successful header read that already set a length; 0 is what
    // makes playable() false.
    seconds = 0;
  }
  auto clip = std::make_shared<const AudioClip>(path, seconds);
  // Failed clips are cached too, so later loads of that path neither retry nor log until the
  // backend changes.
  clips_[path] = clip;
  return clip;
}

std::string AudioClip::name() const { return std::filesystem::path(path_).stem().string(); }

void FieldCodec<AudioClipPtr>::Read(const Json& j, AudioClipPtr& v, Fields&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw Fields::FieldError("expected a sound file path, found " + Fields::TypeOf(j));
  Engine* e = Engine::TryCurrent();
  if (!e) throw Fields::FieldError("a sound needs a content folder");
  v = e->Service<AudioSystem>().LoadClip(j.get<std::string>());
}

Json FieldCodec<AudioClipPtr>::Write(const AudioClipPtr& v, Fields&) {
  return v ? Json(v->path()) : Json(nullptr);
}

}  // namespace vellaby
