/*
 * Runs the delayed removal as a routine, keeping its id so that disabling can cancel it.
 */
#include "level/self_destroy.h"

namespace vellaby {

void SelfDestroy::OnEnable() { m_pending = StartRoutine(DestroyAfter(delay)); }

void SelfDestroy::OnDisable() { StopRoutine(m_pending); }

Routine SelfDestroy::DestroyAfter(float seconds) {
  co_await WaitSeconds(seconds);
  Destroy(gameObject());
}

}  // namespace vellaby
