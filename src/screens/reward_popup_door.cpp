#include "screens/reward_popup_door.h"

#include "platform/core/log.h"
#include "platform/ui/text.h"
#include "screens/dialog_db.h"
#include "screens/localize.h"
#include "screens/toast.h"
#include "services/mediation_ads.h"

namespace vellaby {
namespace {

bool ShowReward(const std::string& message, RewardPopupShow show) {
  if (!DialogDB::HasInstance()) return false;
  DialogDB* db = DialogDB::Ins();
  auto index = static_cast<size_t>(DialogType::Reward);
  if (index >= db->baseDialogs.size() || !db->baseDialogs[index]) return false;
  Dialog* dialog = nullptr;
  try {
    dialog = db->GetDialog(DialogType::Reward);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
    return false;
  }
  // The reward pop-up's own set-up (its delay and icon) is the pop-up's; the amount is the message.
  if (dialog->message) dialog->message->SetText(message);
  db->Show(dialog, show == RewardPopupShow::Stack ? ShowType::STACK : ShowType::REPLACE_CURRENT);
  return true;
}

constexpr float kNoticeSeconds = 2.5f;

// What the advertising controller tells the player, on the toast strip in the player's language.
void ShowNotice(const std::string& key) {
  const std::string text = Localized(key, key);
  if (Toast* toast = Toast::Find()) toast->ShowMessage(text, kNoticeSeconds);
  else Log::Info("toast: {}", text);
}

}  // namespace

void InstallRewardPopupDoor() {
  MediationAds::InstallRewardPopup(ShowReward);
  MediationAds::InstallNotice(ShowNotice);
}

}  // namespace vellaby
