/*
 * Swaps the posted steps out under the lock and runs them unlocked in posting order, so a step may
 * itself post.
 */
#include "platform/core/main_thread.h"

#include <exception>

#include "platform/core/log.h"

namespace vellaby {

void MainThreadQueue::Post(std::function<void()> step) {
  std::lock_guard lock(mutex_);
  steps_.push_back(std::move(step));
}

int MainThreadQueue::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(steps_);
  }
  for (auto& step : batch) {
    try {
      // Empty steps are skipped but still counted; after a logged exception the rest still run.
      if (step) step();
    } catch (const std::exception& e) {
      Log::Error("a main-thread continuation threw: {}", e.what());
    }
  }
  return static_cast<int>(batch.size());
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return steps_.size();
}

}  // namespace vellaby
