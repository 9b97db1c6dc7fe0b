#include "platform/audio/sound_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/file_reader.h"

namespace vellaby {
namespace {

uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint64_t U64(const unsigned char* p) { return U32(p) | (uint64_t(U32(p + 4)) << 32); }

bool WavLength(const std::vector<unsigned char>& d, float& seconds, std::string& error) {
  uint32_t byteRate = 0;
  for (size_t at = 12; at + 8 <= d.size();) {
    const uint32_t size = U32(&d[at + 4]);
    if (!std::memcmp(&d[at], "fmt ", 4) && at + 8 + 12 <= d.size()) byteRate = U32(&d[at + 8 + 8]);
    if (!std::memcmp(&d[at], "data", 4)) {
      if (byteRate == 0) break;
      // A data chunk cut short by a truncated file plays what is there.
      const uint64_t have = std::min<uint64_t>(size, d.size() - (at + 8));
      seconds = static_cast<float>(static_cast<double>(have) / byteRate);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  error = "not a readable WAV file (no format or data chunk)";
  return false;
}

bool OggLength(const std::vector<unsigned char>& d, float& seconds, std::string& error) {
  // The Vorbis identification header holds the sample rate; the last page's granule position
  // is the number of samples.
  static const unsigned char kVorbis[] = {0x01, 'v', 'o', 'r', 'b', 'i', 's'};
  auto id = std::search(d.begin(), d.end(), std::begin(kVorbis), std::end(kVorbis));
  if (id == d.end() || d.end() - id < 16) {
    error = "not an OGG Vorbis file";
    return false;
  }
  const uint32_t rate = U32(&*(id + 12));
  uint64_t granule = 0;
  for (size_t at = d.size() >= 14 ? d.size() - 14 : 0;; --at) {
    if (!std::memcmp(&d[at], "OggS", 4)) {
      granule = U64(&d[at + 6]);
      break;
    }
    if (at == 0) break;
  }
  if (rate == 0 || granule == 0 || granule == ~uint64_t{0}) {
    error = "an OGG file without a readable length";
    return false;
  }
  seconds = static_cast<float>(static_cast<double>(granule) / rate);
  return true;
}

}  // namespace

bool ReadSoundLength(const std::string& path, float& seconds, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "is a folder, not a sound file";
    return false;
  }
  std::string bytes;
  if (FileRead read = ReadRegularFile(path, kMaxSoundFileBytes, bytes); !read) {
    if (read.failure == FileReadFailure::TooLarge)
      error = "the file is larger than a sound file may be (" +
              std::to_string(kMaxSoundFileBytes / (1024 * 1024)) + " MB)";
    else
      error = read.reason;
    return false;
  }
  const std::vector<unsigned char> d(bytes.begin(), bytes.end());
  bool ok = false;
  if (d.size() >= 12 && !std::memcmp(d.data(), "RIFF", 4) && !std::memcmp(d.data() + 8, "WAVE", 4))
    ok = WavLength(d, seconds, error);
  else if (d.size() >= 4 && !std::memcmp(d.data(), "OggS", 4))
    ok = OggLength(d, seconds, error);
  else
    error = "not a WAV or OGG file";
  if (ok && !(seconds <= kMaxSoundSeconds)) {
    // Sounds are decoded whole before they play: an hour of music is gigabytes.
    error = "it plays " + std::to_string(static_cast<long long>(seconds)) +
            " s; a sound may play at most " + std::to_string(static_cast<int>(kMaxSoundSeconds)) + " s";
    ok = false;
  }
  return ok;
}

}  // namespace vellaby
