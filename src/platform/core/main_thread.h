#pragma once
// The main-thread queue: workers post continuations, the frame loop runs them.

#include <functional>
#include <mutex>
#include <vector>

namespace vellaby {

class MainThreadQueue {
 public:
  /// Thread-safe. The step runs on the frame thread at the start of a coming frame.
  void Post(std::function<void()> step);
  /// Runs what was posted before this call; steps posted meanwhile wait for the next drain.
  int Drain();
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> steps_;
};

}  // namespace vellaby
