/*
 * Runs delayed steps as coroutines on a host component and remembers, per engine, the host last
 * asked for.
 */
#include "platform/core/timer.h"

#include "platform/core/engine_slot.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

struct LastRequest {
  Ref<Component> host;
};

// The parameters are taken by value, so the coroutine's frame owns both functions after Schedule
// has returned.
Routine ScheduleRoutine(float delay, std::function<void()> task, std::function<void()> beforeTask,
                        bool unscaleTime) {
  if (beforeTask) beforeTask();
  if (unscaleTime) co_await WaitRealSeconds(delay);
  else co_await WaitSeconds(delay);
  if (task) task();
}

}  // namespace

void Timer::Schedule(Component* host, float delay, std::function<void()> task,
                     std::function<void()> beforeTask, bool unscaleTime) {
  // Recorded before the null check, so a refused request makes LastHost null.
  CurrentSlot<LastRequest>().host = host;
  if (!host) {
    Log::Error("Timer.Schedule needs a host component");
    return;
  }
  host->StartRoutine(ScheduleRoutine(delay, std::move(task), std::move(beforeTask), unscaleTime));
}

Component* Timer::LastHost() { return CurrentSlot<LastRequest>().host.Get(); }

}  // namespace vellaby
