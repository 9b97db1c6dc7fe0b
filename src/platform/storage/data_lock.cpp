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
      return fail(Failure::CannotLock,
                  fmt::format("the data folder {} {} ({}): the game cannot keep the player's "
                              "data there (no {} can be made); nothing was changed",
                              dir, what, std::strerror(cause), path));
    }
  }
  if (fd < 0)
    return fail(Failure::CannotLock, fmt::format("cannot lock the data folder {}: {}: {}", dir,
                                                 path, std::strerror(errno)));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int cause = errno;
    std::string holder = cause == EWOULDBLOCK ? HolderOf(fd) : std::string();
    ::close(fd);
    if (cause != EWOULDBLOCK)
      return fail(Failure::CannotLock, fmt::format("cannot lock the data folder {}: {}: {}", dir,
                                                   path, std::strerror(cause)));
    return fail(Failure::Held,
                fmt::format("the data folder {} is in use by another Vellaby process{} (it holds {})",
                            dir, holder.empty() ? "" : " " + holder, path));
  }
  if (writable) {
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<DataLock>(new DataLock(fd, path));
}

DataLock::~DataLock() { ::close(fd_); }

}  // namespace vellaby
