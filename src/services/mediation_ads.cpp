#include "services/mediation_ads.h"

#include <fmt/format.h>

#include "platform/core/engine_slot.h"
#include "platform/core/log.h"
#include "platform/online/analytics_events.h"
#include "progress/adjust_token.h"
#include "progress/config_controller.h"
#include "progress/game_context.h"
#include "progress/game_data.h"
#include "progress/level_results.h"

namespace vellaby {

namespace {
// The dialogs' door for the reward pop-up, one per engine.
struct RewardPopupDoor {
  MediationAds::RewardPopup show;
};
// Wins and losses space the interstitials out.
void CountLevelResult(LevelResult result) {
  MediationAds* ads = MediationAds::Find();
  if (!ads) return;
  if (result == LevelResult::Won) ads->SetWinCounting(ads->WinCounting() + 1);
  else ads->SetLoseCounting(ads->LoseCounting() + 1);
}
}  // namespace

MediationAds* MediationAds::Find() {
  Engine* engine = Engine::TryCurrent();
  return engine ? GameContext::Of(*engine).Find<MediationAds>() : nullptr;
}

void MediationAds::Describe(Fields& f) {
  f("rewardType", type);  // "type" names the component in a file
  f("settings", settings);
  f("gameId", gameId);
  f("interstitialAdUnitId", interstitialAdUnitId);
  f("rewardedAdUnitId", rewardedAdUnitId);
  f("revenueSourceLabel", revenueSourceLabel);
}

void MediationAds::Awake() {
  MakeSingleton();
  if (gameId.empty()) gameId = settings.gameId;
  if (interstitialAdUnitId.empty()) interstitialAdUnitId = settings.interstitialAdUnitId;
  if (rewardedAdUnitId.empty()) rewardedAdUnitId = settings.rewardedAdUnitId;
  if (revenueSourceLabel.empty()) revenueSourceLabel = settings.revenueSourceLabel;
}

void MediationAds::MakeSingleton() {
  if (!GameContext::Current().Register(std::type_index(typeid(MediationAds)), this)) {
    Destroy(gameObject());
    return;
  }
  LevelResults::Listen(&CountLevelResult);
  DontDestroyOnLoad(gameObject()->Root());
}

void MediationAds::Start() {
  if (Find() != this) return;  // a copy on its way out
  StartRoutine(StartUp());
}

void MediationAds::OnDestroy() {
  if (impressionRegistered_) AdMediation::Current().OnImpression.Remove(impressionHandler_);
  impressionRegistered_ = false;
  // Events still queued for these objects are dropped with them.
  interstitialAd.reset();
  rewardedAd.reset();
}

template <class T>
void MediationAds::Register(T& ad) {
  ad.OnAdLoaded.Add([this] { AdLoaded(); });
  ad.OnAdFailedToLoad.Add([this](const AdError& e) { AdFailedToLoad(e); });
  ad.OnAdShown.Add([this] { AdShown(); });
  ad.OnAdFailedToShow.Add([this](const AdError& e) { AdFailedToShow(e); });
  ad.OnAdClosed.Add([this] { AdClosed(); });
}

// The routine keeps no locals across its waits: each answer lives in the component, and the
// completion, which may outlive it, holds its own share.
Routine MediationAds::StartUp() {
  startup = "initialising";
  answer_ = std::make_shared<Answer>();
  AdMediation::Current().Initialize(AdInitializationOptions{gameId},
                                    [a = answer_](bool ok, const std::string& error) {
                                      *a = Answer{true, ok, error};
                                    });
  co_await WaitUntil([this] { return answer_->done; });
  if (!answer_->ok) {
    startup = "stopped: " + answer_->error;
    Log::Warning("the ad service did not start: {}", answer_->error);
    co_return;
  }

  impressionHandler_ =
      AdMediation::Current().OnImpression.Add([this](const ImpressionEventArgs& e) { ImpressionEvent(e); });
  impressionRegistered_ = true;

  startup = "loading interstitial";
  interstitialAd = AdMediation::Current().CreateInterstitial(interstitialAdUnitId);
  Register(*interstitialAd);
  answer_ = std::make_shared<Answer>();
  interstitialAd->Load([a = answer_](bool ok) { *a = Answer{true, ok, ""}; });
  co_await WaitUntil([this] { return answer_->done; });
  // A failed first load ends start-up here: the rewarded ad is never made.
  if (!answer_->ok) {
    startup = "stopped: the first interstitial did not load";
    co_return;
  }

  startup = "loading rewarded";
  rewardedAd = AdMediation::Current().CreateRewarded(rewardedAdUnitId);
  Register(*rewardedAd);
  rewardedAd->OnUserRewarded.Add([this] { UserRewarded(); });
  answer_ = std::make_shared<Answer>();
  rewardedAd->Load([a = answer_](bool ok) { *a = Answer{true, ok, ""}; });
  co_await WaitUntil([this] { return answer_->done; });
  startup = answer_->ok ? "ready" : "stopped: the first rewarded ad did not load";
}

void MediationAds::ShowInterAds(bool win) {
  const GameConfig& config = ConfigController::Ins()->config;
  int& counter = win ? m_winCounting : m_loseCounting;
  int threshold = win ? config.adsPerWin : config.adsPerLose;
  if (counter < threshold) return;
  counter = 0;
  ++interstitialAttempts;
  if (!interstitialAd || interstitialAd->AdState() != AdLoadState::Loaded) return;
  AnalyticsEvents::Current().TrackEvent(win ? AdjustToken::level_win_ads_conversion
                                            : AdjustToken::level_lose_ads_conversion);
  interstitialAd->Show();
}

void MediationAds::ShowRewardedAd() {
  if (rewardedAd && rewardedAd->AdState() == AdLoadState::Loaded) rewardedAd->Show();
}

void MediationAds::AdLoaded() { Log::Info("Ad loaded."); }

void MediationAds::AdFailedToLoad(const AdError& error) {
  Log::Info("Ad failed to load.");
  lastError = error.message;
}

void MediationAds::AdShown() { Log::Info("Ad shown successfully."); }

void MediationAds::AdFailedToShow(const AdError& error) {
  Log::Info("Ad failed to show.");
  lastError = error.message;
}

void MediationAds::AdClosed() {
  Log::Info("Ad has closed");
  // The only reload apart from start-up: a failed load waits for the next close.
  if (interstitialAd && interstitialAd->AdState() != AdLoadState::Loaded) interstitialAd->Load();
  if (rewardedAd && rewardedAd->AdState() != AdLoadState::Loaded) rewardedAd->Load();
}

void MediationAds::UserRewarded() {
  Log::Info("Player is rewarded");
  const GameConfig& config = ConfigController::Ins()->config;
  int amount = 0;
  RewardPopupShow show = RewardPopupShow::ReplaceCurrent;
  switch (type) {
    case RewardType::Coins:
      amount = Engine::Current().random().Range(config.minAdsCoins, config.maxAdsCoins);
      break;
    case RewardType::IAP_free_coins:
      amount = config.iapFreeCoins;
      show = RewardPopupShow::Stack;
      break;
    default:
      return;
  }
  GameData* data = GameData::Ins();
  data->AddToken(amount);
  data->SaveData();
  auto& door = CurrentSlot<RewardPopupDoor>().show;
  if (!door) return;
  door(std::to_string(amount), show);
}

void MediationAds::ImpressionEvent(const ImpressionEventArgs& impression) {
  std::optional<double> revenue;
  if (impression.impressionData) revenue = impression.impressionData->publisherRevenuePerImpression;
  // An impression without a revenue is not reported: a record of 0 would read as an ad that
  // showed and earned nothing, which the service cannot tell from a real zero.
  if (revenue)
    AnalyticsEvents::Current().TrackAdRevenue(
        AdRevenueRecord{revenueSourceLabel, *revenue, "USD", impression.adUnitId});
  Log::Info("Impression event from ad unit id {} : publisherRevenuePerImpression: {}", impression.adUnitId,
            revenue ? fmt::format("{}", *revenue) : std::string("none"));
}

void MediationAds::InstallRewardPopup(RewardPopup popup) { CurrentSlot<RewardPopupDoor>().show = std::move(popup); }

Json MediationAds::DumpMember() {
  MediationAds* m = Find();
  if (!m) return nullptr;
  auto state = [](const auto& ad) -> Json {
    if (!ad) return nullptr;
    return Json{{"adUnitId", ad->adUnitId()},
                {"loadState", static_cast<int>(ad->AdState())},
                {"state", AdLoadStateName(ad->AdState())}};
  };
  return Json{{"winCounting", m->m_winCounting},
              {"loseCounting", m->m_loseCounting},
              {"type", static_cast<int>(m->type)},
              {"lastError", m->lastError},
              {"interstitialAttempts", m->interstitialAttempts},
              {"startup", m->startup},
              {"provider", AdMediation::Current().Name()},
              {"interstitial", state(m->interstitialAd)},
              {"rewarded", state(m->rewardedAd)},
              {"houseAd", AdMediation::Current().DumpMember()}};
}

}  // namespace vellaby
