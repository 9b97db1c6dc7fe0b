#pragma once
// Reading a whole file that the player or a content author controls: only a regular file (a
// symlink is followed to what it names) and only up to a size cap. A FIFO, a device such as
// /dev/zero, a folder or an oversized file is refused at once with a reason, rather than
// blocking the start, eating memory, or reaching the parser as "not valid JSON".

#include <cstddef>
#include <string>

namespace vellaby {

enum class FileReadFailure { None, Missing, NotRegular, TooLarge, Unreadable };

struct FileRead {
  FileReadFailure failure = FileReadFailure::None;
  /// Why, in a few words ("not a regular file (a FIFO)", "larger than 64 KiB"); empty when read.
  std::string reason;
  explicit operator bool() const { return failure == FileReadFailure::None; }
};

/// The content files' cap: far above any scene, sprite or sound the game ships.
inline constexpr std::size_t kContentFileCap = std::size_t{64} << 20;

/// Reads all of `path` into `out` when it is a regular file of at most `maxBytes`.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

}  // namespace vellaby
