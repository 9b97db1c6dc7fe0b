#include "services/mediation_ads.h"

#include "platform/core/log.h"
#include "progress/config_controller.h"

namespace vellaby {

MediationAds* MediationAds::Ins() {
  MediationAds* m = s_ins.Get();
  return m && !m->IsDestroying() ? m : nullptr;
}

void MediationAds::Describe(Fields& f) {
  f("rewardType", type);  // "type" names the component in a file
  f("gameId", gameId);
  f("interstitialAdUnitId", interstitialAdUnitId);
  f("rewardedAdUnitId", rewardedAdUnitId);
}

void MediationAds::Awake() { MakeSingleton(); }

void MediationAds::MakeSingleton() {
  if (MediationAds* live = Ins(); live && live != this) {
    Destroy(gameObject());
    return;
  }
  s_ins = this;
  DontDestroyOnLoad(gameObject()->Root());
}

void MediationAds::ShowInterAds(bool win) {
  const GameConfig& config = ConfigController::Ins()->config;
  int& counter = win ? m_winCounting : m_loseCounting;
  int threshold = win ? config.adsPerWin : config.adsPerLose;
  if (counter < threshold) return;
  counter = 0;
  ++interstitialAttempts;
  if (interstitialState != AdLoadState::Loaded) return;
  Log::Info("interstitial after a {} would show here", win ? "win" : "loss");
}

Json MediationAds::DumpMember() {
  MediationAds* m = Ins();
  if (!m) return nullptr;
  return Json{{"winCounting", m->m_winCounting}, {"loseCounting", m->m_loseCounting},
              {"interstitialAttempts", m->interstitialAttempts}};
}

void MediationAds::ShowRewardedAd() {
  if (rewardedState != AdLoadState::Loaded) return;
}

}  // namespace vellaby
