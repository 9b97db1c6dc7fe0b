/*
 * Loads one whole file into the caller's string and reports a failure as a kind plus a short
 * reason. Type and size are checked on the descriptor already open, so the checks and the reads
 * concern the same file even if the path is replaced meanwhile. The string is emptied first and
 * again when a read fails or passes the cap, so a refused file leaves no partial content.
 */
#include "platform/core/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vellaby {
namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

std::string SizeText(std::size_t bytes) {
  // Only exact multiples get the larger unit, so the text never rounds a cap: 65536 gives "64
  // KiB", while 1536 stays "1536 bytes".
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
    return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  // Not blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {FileReadFailure::Missing, "file not found"};
    return {FileReadFailure::Unreadable, std::string("cannot be read: ") + std::strerror(errno)};
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    return {FileReadFailure::Unreadable, std::string("cannot be read: ") + std::strerror(errno)};
  if (!S_ISREG(st.st_mode)) return {FileReadFailure::NotRegular, "not a regular file (" + KindOf(st.st_mode) + ")"};
  const std::string tooLarge = "larger than " + SizeText(maxBytes);
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
    return {FileReadFailure::TooLarge, tooLarge};
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  // The size is read again as it goes: a file that grows while it is read still stops at the cap.
  for (;;) {
    // A full buffer must grow before the next read, since a zero-length read would look like the
    // end of the file. With a cap of 10 and a 10-byte file, it grows to 11: a read of 0 then
    // confirms the end, while an eleventh byte means too large.
    if (have == out.size()) {
      if (out.size() > maxBytes) {
        out.clear();
        return {FileReadFailure::TooLarge, tooLarge};
      }
      out.resize(std::min(maxBytes + 1, std::max<std::size_t>(out.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int cause = errno;
      out.clear();
      return {FileReadFailure::Unreadable, std::string("cannot be read: ") + std::strerror(cause)};
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  if (have > maxBytes) {
    out.clear();
    return {FileReadFailure::TooLarge, tooLarge};
  }
  return {};
}

}  // namespace vellaby
