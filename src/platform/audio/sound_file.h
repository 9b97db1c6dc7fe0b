#pragma once
// Reads how long a WAV or OGG Vorbis file plays from its headers, without decoding it, so the
// null backend can tell when a sound would have ended.

#include <string>

namespace vellaby {

/// Seconds of sound in the file; false with `error` set when it is missing or not a WAV or
/// OGG Vorbis file.
bool ReadSoundLength(const std::string& fullPath, float& seconds, std::string& error);

}  // namespace vellaby
