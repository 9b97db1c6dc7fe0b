#include "screens/timed_gift.h"

#include <cmath>

#include "platform/core/content_error.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "progress/game_data.h"
#include "progress/number_text.h"
#include "progress/time_actions.h"
#include "screens/dialog_db.h"
#include "screens/localize.h"
#include "screens/localize_base.h"
#include "screens/popup_dialog.h"
#include "screens/scene_utils.h"
#include "screens/tween_utils.h"

namespace vellaby {

void TimedGift::DescribeGift(Fields& f) {
  RepeatingAction::Describe(f);
  f("timer", timer);
  f("timerText", timerText);
  f("medalIcon", medalIcon);
}

void TimedGift::Start() {
  RepeatingAction::Start();
  if (TimerText* t = timerText.Get()) {
    Ref<TimedGift> self(this);
    t->OnCountDownComplete = [self] {
      if (self && self->timer) self->timer->SetActive(false);
    };
  }
}

void TimedGift::UpdateAction() {
  if (SceneUtils::IsActionAvailable(actionName, repeatRateSeconds, true)) {
    if (GameObject* t = timer.Get()) t->SetActive(false);
    if (scaleBlink_ != 0) StopRoutine(scaleBlink_);
    scaleBlink_ = 0;
    if (Transform* icon = Icon())
      scaleBlink_ = StartRoutine(TweenUtils::ScaleBlinkLoop(*icon, 0.8f, 1, 0.35f, 0.1f, false));
    return;
  }
  if (GameObject* t = timer.Get()) t->SetActive(true);
  if (TimerText* t = timerText.Get()) {
    // Whole seconds left, cut toward zero. The clock is read without correction, so the wait
    // may run past the period (a clock moved back), but never below none, nor past what a
    // countdown can show; a reading that is not a number shows the whole period.
    const double left = repeatRateSeconds - SceneUtils::GetActionDeltaTime(actionName);
    t->SetTime(static_cast<float>(WholeSecondsWithin(std::isnan(left) ? repeatRateSeconds : left, 0,
                                                     kLongestCountdown)));
    t->Run();
  }
  if (scaleBlink_ != 0) {
    StopRoutine(scaleBlink_);
    scaleBlink_ = 0;
    if (Transform* icon = Icon()) icon->SetLocalScale({1, 1, 1});
  }
}

std::string TimedGift::RewardMessage(int bonus) {
  // Every table holds "medal_txt", the word for what the gift pays ("Coins", "Münzen"...), and
  // where its language changes the word after a number, the forms beside it ("medal_txt_few").
  return "x" + FormatN0(bonus) + " " + LocalizedCount("medal_txt", bonus, LocalizeBase::GetLocalizedString("medal_txt"));
}

void TimedGift::PayReward() {
  DialogDB* db = DialogDB::Ins();
  Dialog* dialog = nullptr;
  try {
    dialog = db->GetDialog(DialogType::Reward);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
  GameData* data = GameData::Ins();
  data->AddToken(Bonus());
  data->SaveData();
  if (dialog) {
    if (auto* popup = dialog->gameObject()->GetComponent<PopupDialog>())
      popup->Init(3, medalIcon, RewardMessage(Bonus()));
    db->Show(dialog, ShowType::REPLACE_CURRENT);
  }
  SceneUtils::SetActionTime(actionName);
  UpdateAction();
}

Json TimedGift::DumpState() const {
  const TimerText* t = timerText.Get();
  const bool counting = timer && timer->activeSelf();
  return {{"available", SceneUtils::IsActionAvailable(actionName, repeatRateSeconds, true)},
          {"countdown", counting && t ? Json(t->text()) : Json(nullptr)},
          {"seconds", t ? Json(t->timeValue) : Json(nullptr)},
          {"running", t && t->isRunning},
          {"pulsing", Pulsing()}};
}

}  // namespace vellaby
