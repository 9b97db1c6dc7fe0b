#include "platform/storage/data_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vellaby {
namespace {

/// The process id the holder wrote into the lock file, for the message; empty if unknown.
std::string HolderOf(int fd) {
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return {};
  std::string pid(text, static_cast<size_t>(n));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}

}  // namespace

std::unique_ptr<DataLock> DataLock::Acquire(const std::string& dir, std::string* error,
                                            Failure* why) {
  auto fail = [&](Failure f, std::string line) -> std::unique_ptr<DataLock> {
    if (error) *error = std::move(line);
    if (why) *why = f;
    return nullptr;
  };
  if (why) *why = Failure::None;
  if (error) error->clear();
  const std::string path = (std::filesystem::path(dir) / kFileName).string();
  auto held = [&](std::string holder) {
    return fail(Failure::Held,
                fmt::format("the data folder {} is in use by another Vellaby process{} (it holds {})",
                            dir, holder.empty() ? "" : " " + holder, path));
  };

  // The folder first: the lock file can be deleted, and a game that locked a new one in its
  // place would save over the running game's progress.
  int folderFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0)
    return fail(Failure::CannotLock,
                fmt::format("cannot lock the data folder {}: {}", dir, std::strerror(errno)));
  if (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
    int cause = errno;
    if (cause == EWOULDBLOCK) {
      ::close(folderFd);
      int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      std::string holder = reader >= 0 ? HolderOf(reader) : std::string();
      if (reader >= 0) ::close(reader);
      return held(holder);
    }
    // A file system without locks on folders still has the lock file's.
    ::close(folderFd);
    folderFd = -1;
  }
  auto failAndUnlock = [&](Failure f, std::string line) {
    if (folderFd >= 0) ::close(folderFd);
    return fail(f, std::move(line));
  };

  // Close-on-exec: a browser or helper started by the game must not keep the folder locked
  // after the game has gone.
  bool writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
    // An flock needs no write access: a lock file left by an earlier run still serves.
    int cause = errno;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    writable = false;
    if (fd < 0) {
      const char* what = cause == EROFS ? "is read-only" : "cannot be written";
      return failAndUnlock(Failure::CannotLock,
                  fmt::format("the data folder {} {} ({}): the game cannot keep the player's "
                              "data there (no {} can be made); nothing was changed",
                              dir, what, std::strerror(cause), path));
    }
  }
  if (fd < 0)
    return failAndUnlock(Failure::CannotLock, fmt::format("cannot lock the data folder {}: {}: {}",
                                                          dir, path, std::strerror(errno)));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int cause = errno;
    std::string holder = cause == EWOULDBLOCK ? HolderOf(fd) : std::string();
    ::close(fd);
    if (cause != EWOULDBLOCK)
      return failAndUnlock(Failure::CannotLock, fmt::format("cannot lock the data folder {}: {}: {}",
                                                            dir, path, std::strerror(cause)));
    if (folderFd >= 0) ::close(folderFd);
    return held(holder);  // an earlier version of the game, which locks the file alone
  }
  if (writable) {
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<DataLock>(new DataLock(folderFd, fd, path));
}

DataLock::~DataLock() {
  ::close(fd_);
  if (folderFd_ >= 0) ::close(folderFd_);
}

}  // namespace vellaby
