#pragma once
// Timer.Schedule: a step now and a step after a delay, run as a routine of a host component, so
// the pending step goes when its host's object is destroyed or deactivated.

#include <functional>

#include "platform/core/component.h"

namespace vellaby {

class Timer {
 public:
  /// The host of the current engine's most recent request, or null once it is gone.
  static Component* LastHost();

  /// Runs `beforeTask` at once (inside this call), then `task` after `delay` seconds of game time,
  /// or of real time with `unscaleTime`. Either step may be empty.
  static void Schedule(Component* behaviour, float delay, std::function<void()> task,
                       std::function<void()> beforeTask = {}, bool unscaleTime = false);
};

}  // namespace vellaby
