/*
 * Gives a missing action a back-dated stamp a second after Start, then checks it once and raises
 * the event if it is due.
 */
#include "progress/repeating_action.h"

#include "platform/core/timer.h"
#include "progress/game_data.h"
#include "progress/time_actions.h"

namespace vellaby {

void RepeatingAction::Describe(Fields& f) {
  f("actionName", actionName);
  f("repeatRateSeconds", repeatRateSeconds);
  f("inTimeSeconds", inTimeSeconds);
  f("onActionReached", onActionReached);
}

void RepeatingAction::Start() {
  Ref<RepeatingAction> self(this);
  Timer::Schedule(this, kFirstCheckDelay, [self] {
    if (self) self->FirstRun();
  });
}

void RepeatingAction::FirstRun() {
  // With a repeat of 3600 and a delay of 600 the stamp lies 3000 seconds back, which leaves 600 to
  // wait.
  if (!GameData::Ins()->GetAction(actionName))
    TimeActions::SetActionTime(actionName,
                               TimeActions::GetCurrentTime() - repeatRateSeconds + inTimeSeconds);
  UpdateAction();
}

void RepeatingAction::UpdateAction() {
  if (!TimeActions::IsActionAvailable(actionName, repeatRateSeconds, true)) return;
  // Stamped before the event, so handlers find the action already taken.
  TimeActions::SetActionTime(actionName);
  onActionReached.Invoke();
}

}  // namespace vellaby
