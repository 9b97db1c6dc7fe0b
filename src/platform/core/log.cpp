#include "platform/core/log.h"
#include "platform/core/log_quiet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/run_arena.h"

namespace vellaby {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  LogLevel stderrLevel = LogLevel::Info;
  int stderrMuted = 0;
  std::map<int, std::shared_ptr<const Log::Sink>> sinks;
  int nextSink = 1;
};

// Built on first use, so logging also works while other static objects are still being
// constructed.
LogState& State() {
  static LogState s;
  return s;
}

thread_local bool t_stderrOff = false;

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
  // The log and its sinks outlive any run kept in an arena: what they keep is on the heap.
  ArenaPause outside;
  auto& s = State();
  std::vector<std::shared_ptr<const Sink>> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (s.stderrMuted == 0 && !t_stderrOff && level >= s.stderrLevel)
      fmt::print(stderr, "{}: {}\n", LogLevelName(level), message);
    if (s.file) {
      fmt::print(s.file, "{}: {}\n", LogLevelName(level), message);
      std::fflush(s.file);
    }
    sinks.reserve(s.sinks.size());
    for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
  }
  // Outside the lock: a sink may log in turn (that line reaches the file, not the sinks again),
  // or add and remove sinks.
  thread_local bool inSinks = false;
  if (inSinks) return;
  inSinks = true;
  try {
    for (const auto& sink : sinks) (*sink)(level, message);
  } catch (...) {
    inSinks = false;
    throw;
  }
  inSinks = false;
}

bool Log::OpenFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  if (path.empty()) return true;
  // The log names the player's account: it is readable by the player alone, and a log an
  // earlier version left readable by everyone is made so too.
  // Not blocking, and only a regular file: a FIFO put in the log's place would otherwise hold
  // the start until something reads it, and a device would take the lines.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO))) ::fchmod(fd, st.st_mode & S_IRWXU);
  s.file = ::fdopen(fd, "a");
  if (!s.file) ::close(fd);
  return s.file != nullptr;
}

void Log::SetStderrLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().stderrLevel = level;
}

void Log::SetStderrEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().stderrMuted += enabled ? -1 : 1;
  // Surplus enables are dropped, so they cannot cancel a later mute.
  if (State().stderrMuted < 0) State().stderrMuted = 0;
}

void SetThreadStderrEnabled(bool enabled) { t_stderrOff = !enabled; }

int Log::AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextSink++;
  s.sinks.emplace(id, std::make_shared<const Sink>(std::move(sink)));
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  State().sinks.erase(id);
}

LogCapture::LogCapture(bool quietStderr) : quieted_(quietStderr) {
  sinkId_ = Log::AddSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    // The text is copied because the view is valid only during the call.
    lines_.push_back({level, std::string(text)});
  });
  if (quieted_) Log::SetStderrEnabled(false);
}

LogCapture::~LogCapture() {
  // Removal waits for the log mutex, so no Write can still be calling into this object once it
  // returns.
  Log::RemoveSink(sinkId_);
  if (quieted_) Log::SetStderrEnabled(true);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

int LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& l : lines_) n += l.level == level;
  return n;
}

// Counts lines, not occurrences: a line holding the needle twice adds one.
int LogCapture::Count(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& l : lines_) n += l.text.find(needle) != std::string::npos;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace vellaby
