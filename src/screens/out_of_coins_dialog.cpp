/*
 * Stops game time while the dialog is up and passes the request for free coins to the advertising
 * controller.
 */
#include "screens/out_of_coins_dialog.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "services/mediation_ads.h"

namespace vellaby {

OutOfCoinsDialog::OutOfCoinsDialog() { Listen("GetFreeCoins", &OutOfCoinsDialog::GetFreeCoins); }

void OutOfCoinsDialog::Show() {
  Engine::Current().clock().SetTimeScale(0);
  Dialog::Show();
}

void OutOfCoinsDialog::GetFreeCoins() {
  MediationAds* ads = MediationAds::Find();
  // Without a controller the player still gets a notice, and the dialog stays open with time
  // stopped.
  if (!ads) {
    Log::Warning("free coins: no advertising controller in this run");
    MediationAds::TellPlayer(AdNotice::kUnavailable);
    return;
  }
  // The reward type is set before the ad is requested, so the request already finds it.
  ads->type = RewardType::Coins;
  ads->ShowRewardedAd();
}

void OutOfCoinsDialog::Close() {
  Engine::Current().clock().SetTimeScale(1);
  Dialog::Close();
}

}  // namespace vellaby
