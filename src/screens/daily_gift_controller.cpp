/*
 * Pays the gift when the "OpenGift" message arrives and SceneUtils reports the action as available
 * for its name and repeat time.
 */
#include "screens/daily_gift_controller.h"

#include "platform/core/game_object.h"
#include "screens/scene_utils.h"

namespace vellaby {

DailyGiftController::DailyGiftController() { Listen("OpenGift", &DailyGiftController::OpenGift); }

void DailyGiftController::Describe(Fields& f) {
  DescribeGift(f);
  f("giftIcon", giftIcon);
  // The key differs from the member's name, so renaming the member must leave this string alone.
  f("m_medalBonus", medalBonus_);
}

void DailyGiftController::OpenGift() {
  if (!SceneUtils::IsActionAvailable(actionName, repeatRateSeconds, true)) return;
  PayReward();
}

Json DailyGiftController::DumpMember() {
  auto* g = FindObjectOfType<DailyGiftController>();
  return g ? g->DumpState() : Json(nullptr);
}

}  // namespace vellaby
