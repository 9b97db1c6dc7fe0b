#pragma once
// The audio service of one engine: the backend sound goes to (the null backend until the app
// opens a device), and clips by content path, loaded once. Reach it as
// Engine::Service<AudioSystem>().

#include <map>
#include <memory>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/engine.h"

namespace vellaby {

class NullAudioBackend;

class AudioSystem final : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  void EndOfFrame() override;

  AudioBackend& backend() { return *backend_; }
  /// The null backend's record of plays, or null while a real device plays.
  NullAudioBackend* nullBackend() { return null_; }
  /// Takes over a backend; voices of the old one are dropped and clips probed again.
  void SetBackend(std::unique_ptr<AudioBackend> backend);

  /// The clip at `path`, loaded once; a clip that cannot be read is logged (once) and silent.
  AudioClipPtr LoadClip(const std::string& path);
  std::string FullPath(const std::string& path) const;
  /// Moves on when the backend changes, so sources know their voices are gone.
  int generation() const { return generation_; }

 private:
  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  NullAudioBackend* null_ = nullptr;
  std::map<std::string, AudioClipPtr> clips_;
  int generation_ = 0;
};

}  // namespace vellaby
