/*
 * Runs the timed removal as a coroutine launched from Start.
 */
#include "level/level_auto_destroy.h"

#include "platform/core/engine.h"

namespace vellaby {

void LevelAutoDestroy::Describe(Fields& f) {
  f("onlyDisactive", onlyDeactivated);
  f("destroyAfterTime", destroyAfterTime);
}

void LevelAutoDestroy::Start() { StartRoutine(RemoveLater()); }

Routine LevelAutoDestroy::RemoveLater() {
  co_await WaitSeconds(destroyAfterTime);
  // Read after the wait, so a change made meanwhile still decides the outcome.
  if (onlyDeactivated) gameObject()->SetActive(false);
  else Destroy(gameObject());
}

}  // namespace vellaby
