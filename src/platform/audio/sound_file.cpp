#include "platform/audio/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/core/file_reader.h"

namespace vellaby {
namespace {

uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint64_t U64(const unsigned char* p) { return U32(p) | (uint64_t(U32(p + 4)) << 32); }

/// An open sound file read a few bytes at a time where its headers are, never whole: boot
/// learns the length of every sound the content names, and the sample data is most of each file.
class SoundReader {
 public:
  SoundReader(int fd, uint64_t size) : fd_(fd), size_(size) {}
  uint64_t size() const { return size_; }
  /// Reads `n` bytes at `at` into `out`; false when the file ends or cannot be read first.
  bool At(uint64_t at, size_t n, unsigned char* out) const {
    if (at > size_ || n > size_ - at) return false;
    size_t have = 0;
    while (have < n) {
      const ssize_t r = ::pread(fd_, out + have, n - have, static_cast<off_t>(at + have));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      have += static_cast<size_t>(r);
    }
    return true;
  }
  /// The bytes from `at` up to `at + n` (clipped to the file) in `out`.
  bool Span(uint64_t at, uint64_t n, std::string& out) const {
    if (at >= size_) {
      out.clear();
      return true;
    }
    out.resize(static_cast<size_t>(std::min(n, size_ - at)));
    return At(at, out.size(), reinterpret_cast<unsigned char*>(out.data()));
  }

 private:
  int fd_;
  uint64_t size_;
};

bool WavLength(const SoundReader& f, float& seconds, std::string& error) {
  uint32_t byteRate = 0;
  unsigned char head[8];
  for (uint64_t at = 12; at + 8 <= f.size();) {
    if (!f.At(at, 8, head)) break;
    const uint32_t size = U32(head + 4);
    unsigned char fmt[12];
    if (!std::memcmp(head, "fmt ", 4) && at + 8 + 12 <= f.size() && f.At(at + 8, 12, fmt)) byteRate = U32(fmt + 8);
    if (!std::memcmp(head, "data", 4)) {
      if (byteRate == 0) break;
      // A data chunk cut short by a truncated file plays what is there.
      const uint64_t have = std::min<uint64_t>(size, f.size() - (at + 8));
      seconds = static_cast<float>(static_cast<double>(have) / byteRate);
      return true;
    }
    at += 8 + uint64_t{size} + (size & 1);
  }
  error = "not a readable WAV file (no format or data chunk)";
  return false;
}

// An Ogg page is at most 27 + 255 header bytes and 255 * 255 bytes of body: the identification
// header sits in the first page and the last page starts within this many bytes of the end.
constexpr uint64_t kOggPageMax = 27 + 255 + 255 * 255;

bool OggLength(const SoundReader& f, float& seconds, std::string& error) {
  // The Vorbis identification header holds the sample rate; the last page's granule position
  // is the number of samples. Both are looked for in a window first and in the whole file only
  // when a file is laid out unusually, so the answer is that of a search of every byte.
  static constexpr std::string_view kVorbis("\x01vorbis", 7);
  std::string head;
  size_t id = std::string::npos;
  for (uint64_t window = 2 * kOggPageMax;; window = f.size()) {
    if (!f.Span(0, window, head)) break;
    id = head.find(kVorbis);
    if ((id != std::string::npos && head.size() - id >= 16) || head.size() >= f.size()) break;
  }
  if (id == std::string::npos || head.size() - id < 16) {
    error = "not an OGG Vorbis file";
    return false;
  }
  const uint32_t rate = U32(reinterpret_cast<const unsigned char*>(head.data()) + id + 12);
  // The last "OggS" that starts at least 14 bytes before the end, where its granule fits.
  uint64_t granule = 0;
  bool found = false;
  for (uint64_t window = 2 * kOggPageMax; !found; window = f.size()) {
    const uint64_t from = f.size() > window ? f.size() - window : 0;
    std::string tail;
    if (f.size() < 14 || !f.Span(from, f.size() - from, tail)) break;
    const auto* d = reinterpret_cast<const unsigned char*>(tail.data());
    for (size_t at = tail.size() - 14 + 1; at-- > 0;) {
      if (!std::memcmp(d + at, "OggS", 4)) {
        granule = U64(d + at + 6);
        found = true;
        break;
      }
    }
    if (from == 0) break;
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
  // Opened as the whole-file reader opens content: not blocking on a FIFO, a regular file only.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno == ENOENT || errno == ENOTDIR ? std::string("file not found")
                                                : std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // The whole-file reader words the refusal of a device, a FIFO or a socket.
    std::string unused;
    error = ReadRegularFile(path, 0, unused).reason;
    if (error.empty()) error = "cannot be read";
    return false;
  }
  if (st.st_size < 0 || static_cast<uintmax_t>(st.st_size) > kMaxSoundFileBytes) {
    error = "the file is larger than a sound file may be (" + std::to_string(kMaxSoundFileBytes / (1024 * 1024)) +
            " MB)";
    return false;
  }
  const SoundReader f(fd, static_cast<uint64_t>(st.st_size));
  unsigned char magic[12] = {};
  const bool have12 = f.At(0, 12, magic);
  const bool have4 = have12 || f.At(0, 4, magic);
  bool ok = false;
  if (have12 && !std::memcmp(magic, "RIFF", 4) && !std::memcmp(magic + 8, "WAVE", 4))
    ok = WavLength(f, seconds, error);
  else if (have4 && !std::memcmp(magic, "OggS", 4))
    ok = OggLength(f, seconds, error);
  else
    error = "not a WAV or OGG file";
  if (ok && !(seconds <= kMaxSoundSeconds)) {
    // Sounds are decoded whole before they play: an hour of music is gigabytes.
    error = "it plays " + std::to_string(static_cast<long long>(seconds)) + " s; a sound may play at most " +
            std::to_string(static_cast<int>(kMaxSoundSeconds)) + " s";
    ok = false;
  }
  return ok;
}

}  // namespace vellaby
