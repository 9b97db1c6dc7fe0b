#pragma once
// The diagnostic log: info, warning and error lines to standard error, to a log file in the
// player's data folder, and to any capture sink a test installs.

#include <fmt/format.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vellaby {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class Log {
 public:
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... args) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
  }
  /// Thread-safe: workers may log too.
  static void Write(LogLevel level, std::string_view message);

  /// Opens (appending) the log file; an empty path closes it. Returns false if it can't be opened.
  static bool OpenFile(const std::string& path);
  /// Lines below this level are not written to standard error (the file and captures get all).
  static void SetStderrLevel(LogLevel level);
  static void SetStderrEnabled(bool enabled);

  using Sink = std::function<void(LogLevel, std::string_view)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

/// Collects every line logged while it lives; tests read `lines` or count matches.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  explicit LogCapture(bool quietStderr = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  int Count(LogLevel level) const;
  /// Lines containing `needle`, at any level.
  int Count(std::string_view needle) const;
  bool Contains(std::string_view needle) const { return Count(needle) > 0; }
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int sinkId_ = 0;
  bool quieted_ = false;
};

}  // namespace vellaby
