#pragma once
// A sound clip: a WAV or OGG file of the content folder, by path. The clip knows its length; the
// audio backend keeps the decoded samples. A field of type AudioClipPtr names a clip by path:
//   "Shoot": "sounds/shoot.ogg"

#include <memory>
#include <string>

#include "platform/core/fields.h"

namespace vellaby {

class AudioClip {
 public:
  AudioClip(std::string path, float length) : path_(std::move(path)), length_(length) {}
  const std::string& path() const { return path_; }
  /// The content path's file name without its extension.
  std::string name() const;
  /// Seconds; 0 for a clip whose file could not be read (it plays nothing).
  float length() const { return length_; }
  bool playable() const { return length_ > 0; }

 private:
  std::string path_;
  float length_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Reading the field loads the clip through the current engine's audio system; a missing or
/// unreadable file is logged once, naming it, and gives a silent clip.
template <>
struct FieldCodec<AudioClipPtr> {
  static void Read(const Json& j, AudioClipPtr& v, Fields& f);
  static Json Write(const AudioClipPtr& v, Fields& f);
};

}  // namespace vellaby
