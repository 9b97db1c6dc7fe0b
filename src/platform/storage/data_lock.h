#pragma once
// DataLock: one writer at a time on a player's data folder. A game holds it for its whole run,
// and the prefs tool while it changes the store: two games on one folder would each save the
// whole record they read at start, and the later save would drop what the other had won.
//
// The lock is an flock on the folder itself, so it goes with its process however that ends (a
// crash or kill -9 included), never needs clearing by hand, and cannot be taken from under a
// running game by deleting a file: a second game that found the lock file gone and made a new
// one would still find the folder locked. "vellaby.lock" in the folder is locked as well, as
// earlier versions lock it, and names the holder's process id for the message a second game
// prints. Reading never takes either.

#include <memory>
#include <string>

namespace vellaby {

class DataLock {
 public:
  static constexpr const char* kFileName = "vellaby.lock";

  enum class Failure { None, Held, CannotLock };

  /// Takes the lock of the folder `dir` without waiting. Null when another process holds it
  /// (`why` Held) or the lock file cannot be made or opened (CannotLock, e.g. a read-only
  /// folder); `error` is then one line naming the folder and the cause, for the caller to
  /// finish with its advice.
  static std::unique_ptr<DataLock> Acquire(const std::string& dir, std::string* error = nullptr,
                                           Failure* why = nullptr);
  ~DataLock();
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

  const std::string& path() const { return path_; }

 private:
  DataLock(int folderFd, int fd, std::string path) : folderFd_(folderFd), fd_(fd), path_(std::move(path)) {}
  int folderFd_;
  int fd_;
  std::string path_;
};

}  // namespace vellaby
