#pragma once
// Reads how long a WAV or OGG Vorbis file plays from its headers, without decoding it, so the
// null backend can tell when a sound would have ended.

#include <cstdint>
#include <string>

namespace vellaby {

/// The longest sound a content file may hold, in seconds, and its largest file. Sounds are
/// decoded whole into memory; our longest music loop plays 30 s.
inline constexpr float kMaxSoundSeconds = 600.0f;
inline constexpr uintmax_t kMaxSoundFileBytes = 64u * 1024u * 1024u;

/// Seconds of sound in the file; false with `error` set when it is missing, a folder, larger or
/// longer than the bounds above, or not a WAV or OGG Vorbis file.
bool ReadSoundLength(const std::string& fullPath, float& seconds, std::string& error);

}  // namespace vellaby
