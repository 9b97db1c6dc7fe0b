#pragma once
// DataLock: one writer at a time on a player's data folder. A game holds it for its whole run,
// and the prefs tool while it changes the store: two games on one folder would each save the
// whole record they read at start, and the later save would drop what the other had won.
//
// The lock is an flock on "vellaby.lock" in the folder, so it goes with its process however that
// ends (a crash or kill -9 included) and never needs clearing by hand. Reading never takes it.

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
  DataLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

}  // namespace vellaby
