/*
 * Starts a coroutine that waits out the delay once, then switches the object off or destroys it,
 * as the flag says.
 */
#include "level/level_auto_destroy.h"

#include "platform/core/engine.h"

namespace vellaby {

void LevelAutoDestroy::Describe(Fields& f) {
  f("onlyDisactive", onlyDisactive);
  f("destroyAfterTime", destroyAfterTime);
}

void LevelAutoDestroy::Start() { StartRoutine(RemoveLater()); }

Routine LevelAutoDestroy::RemoveLater() {
  co_await WaitSeconds(destroyAfterTime);
  if (onlyDisactive) gameObject()->SetActive(false);
  else Destroy(gameObject());
}

}  // namespace vellaby
