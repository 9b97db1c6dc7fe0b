/*
 * Runs one delayed removal at a time, with pending_ holding its routine id and 0 meaning none.
 */
#include "level/auto_destroy.h"

#include "platform/core/engine.h"

namespace vellaby {

AutoDestroy::AutoDestroy() {
  Listen("DestroyTrigger", &AutoDestroy::DestroyTrigger);
  Listen("Disable", &AutoDestroy::Disable);
}

void AutoDestroy::Describe(Fields& f) {
  f("disableOnly", disableOnly);
  f("delay", delay);
  f("isOverride", isOverride);
}

void AutoDestroy::OnEnable() {
  if (!isOverride) DestroyTrigger();
}

void AutoDestroy::DestroyTrigger() {
  if (!gameObject()->activeInHierarchy()) return;
  // Asking again restarts the full delay instead of adding a second removal.
  if (pending_) StopRoutine(pending_);
  pending_ = StartRoutine(RemoveLater(delay, disableOnly));
}

Routine AutoDestroy::RemoveLater(float seconds, bool deactivateOnly) {
  co_await WaitSeconds(seconds);
  // Cleared before Disable, since the deactivation brings on OnDisable, which would otherwise try
  // to stop this running routine.
  pending_ = 0;
  if (deactivateOnly) Disable();
  else Destroy(gameObject());
}

void AutoDestroy::OnDisable() {
  if (pending_) StopRoutine(pending_);
  pending_ = 0;
}

void AutoDestroy::Disable() { gameObject()->SetActive(false); }

}  // namespace vellaby
