#include "services/mediation_ads.h"

#include <fmt/format.h>

#include <algorithm>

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
// The dialogs' doors for the reward pop-up and for telling the player something, one per engine.
struct RewardPopupDoor {
  MediationAds::RewardPopup show;
};
struct NoticeDoor {
  MediationAds::Notice tell;
};
// The provider that serves nothing: asking it again would only fail again.
bool ProviderServesNothing() { return AdMediation::Current().Name() == "none"; }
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
  // The gaps are filled in Awake because StartUp, launched from Start, passes these identifiers to
  // the service.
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
  // The handler captures this, so it must leave the service before the object dies. The flag is
  // needed because start-up may have stopped before registering anything.
  if (impressionRegistered_) AdMediation::Current().OnImpression.Remove(impressionHandler_);
  impressionRegistered_ = false;
  // Events still queued for these objects are dropped with them.
  interstitialAd.reset();
  rewardedAd.reset();
}

template <class T>
void MediationAds::Register(T& ad, Kind kind) {
  ad.OnAdLoaded.Add([this, kind] {
    ReloadOf(kind).failures = 0;
    AdLoaded();
  });
  ad.OnAdFailedToLoad.Add([this, kind](const AdError& e) {
    AdFailedToLoad(e);
    LoadFailed(kind);
  });
  ad.OnAdShown.Add([this] { AdShown(); });
  ad.OnAdFailedToShow.Add([this, kind](const AdError& e) {
    AdFailedToShow(e);
    ShowFailed(kind);
  });
  ad.OnAdClosed.Add([this, kind] {
    AdClosed();
    Closed(kind);
  });
}

AdObject* MediationAds::Ad(Kind kind) const {
  if (kind == Kind::Interstitial) return interstitialAd.get();
  return rewardedAd.get();
}

float MediationAds::RetryDelay(int failures) {
  float delay = kFirstRetrySeconds;
  for (int i = 1; i < failures && delay < kMaxRetrySeconds; ++i) delay *= 2;
  return std::min(delay, kMaxRetrySeconds);
}

void MediationAds::LoadFailed(Kind kind) {
  Reload& r = ReloadOf(kind);
  ++r.failures;
  if (r.pending || ProviderServesNothing()) return;
  const float delay = RetryDelay(r.failures);
  r.pending = true;
  r.at = Time::unscaledTime() + delay;
  StartRoutine(ReloadLater(kind, delay));
}

Routine MediationAds::ReloadLater(Kind kind, float seconds) {
  co_await WaitRealSeconds(seconds);
  ReloadOf(kind).pending = false;
  // Someone (a button, a closed ad) may have asked for it meanwhile.
  if (AdObject* ad = Ad(kind); ad && ad->AdState() == AdLoadState::Unloaded) ad->Load();
}

void MediationAds::ShowFailed(Kind kind) {
  // The player pressed for a video and none came: say so rather than nothing.
  if (kind == Kind::Rewarded) TellPlayer(AdNotice::kNotReady);
}

void MediationAds::Closed(Kind kind) {
  if (kind != Kind::Rewarded || !pendingPopup_) return;
  PendingPopup popup = std::move(*pendingPopup_);
  pendingPopup_.reset();
  ShowPopup(popup);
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
  Register(*interstitialAd, Kind::Interstitial);
  answer_ = std::make_shared<Answer>();
  interstitialAd->Load([a = answer_](bool ok) { *a = Answer{true, ok, ""}; });
  co_await WaitUntil([this] { return answer_->done; });
  // A first load that did not fill is asked for again later (LoadFailed); the rewarded ad is
  // made all the same, or the run would have no video at all.

  startup = "loading rewarded";
  rewardedAd = AdMediation::Current().CreateRewarded(rewardedAdUnitId);
  Register(*rewardedAd, Kind::Rewarded);
  rewardedAd->OnUserRewarded.Add([this] { UserRewarded(); });
  answer_ = std::make_shared<Answer>();
  rewardedAd->Load([a = answer_](bool ok) { *a = Answer{true, ok, ""}; });
  co_await WaitUntil([this] { return answer_->done; });
  startup = "ready";
}

void MediationAds::ShowInterAds(bool win) {
  const GameConfig& config = ConfigController::Ins()->config;
  int& counter = win ? winCounting_ : loseCounting_;
  int threshold = win ? config.adsPerWin : config.adsPerLose;
  if (counter < threshold) return;
  counter = 0;
  ++interstitialAttempts;
  if (!interstitialAd || interstitialAd->AdState() != AdLoadState::Loaded) return;
  AnalyticsEvents::Current().TrackEvent(win ? AdjustToken::level_win_ads_conversion
                                            : AdjustToken::level_lose_ads_conversion);
  interstitialAd->Show();
}

bool MediationAds::ShowRewardedAd() {
  if (rewardedAd && rewardedAd->AdState() == AdLoadState::Loaded) {
    rewardedAd->Show();
    return true;
  }
  // An ad service that serves nothing, or a start-up that never got as far as the video.
  if (ProviderServesNothing() || (!rewardedAd && startup.rfind("stopped", 0) == 0)) {
    TellPlayer(AdNotice::kUnavailable);
    return false;
  }
  TellPlayer(AdNotice::kNotReady);
  // The player wants one now: ask at once rather than wait out the back-off.
  if (rewardedAd && rewardedAd->AdState() == AdLoadState::Unloaded) rewardedAd->Load();
  return false;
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
  // The close of either ad checks both, so one whose last load failed gets its new try here as
  // well. The outcome comes back through AdLoaded or AdFailedToLoad.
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
  PendingPopup popup{std::to_string(amount), show};
  // Shown once the video has left the screen: a pop-up under the card would close itself unseen.
  if (rewardedAd && rewardedAd->AdState() == AdLoadState::Showing) {
    pendingPopup_ = std::move(popup);
    return;
  }
  ShowPopup(popup);
}

void MediationAds::ShowPopup(const PendingPopup& popup) {
  auto& door = CurrentSlot<RewardPopupDoor>().show;
  if (!door) return;
  door(popup.message, popup.show);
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

void MediationAds::InstallNotice(Notice notice) { CurrentSlot<NoticeDoor>().tell = std::move(notice); }

void MediationAds::TellPlayer(const std::string& key) {
  if (MediationAds* m = Find()) m->lastNotice = key;
  if (auto& door = CurrentSlot<NoticeDoor>().tell) door(key);
  else Log::Info("ads: the player would be told \"{}\"", key);
}

Json MediationAds::ReloadJson(Kind kind) const {
  const Reload& r = kind == Kind::Interstitial ? interReload_ : rewardReload_;
  return Json{{"failures", r.failures},
              {"retryInSeconds", r.pending ? Json(std::max(0.0, r.at - Time::unscaledTime())) : Json(nullptr)}};
}

Json MediationAds::DumpMember() {
  MediationAds* m = Find();
  if (!m) return nullptr;
  auto state = [](const auto& ad) -> Json {
    if (!ad) return nullptr;
    return Json{{"adUnitId", ad->adUnitId()},
                {"loadState", static_cast<int>(ad->AdState())},
                {"state", AdLoadStateName(ad->AdState())}};
  };
  return Json{{"winCounting", m->winCounting_},
              {"loseCounting", m->loseCounting_},
              {"type", static_cast<int>(m->type)},
              {"lastError", m->lastError},
              {"interstitialAttempts", m->interstitialAttempts},
              {"lastNotice", m->lastNotice},
              {"interstitialReload", m->ReloadJson(Kind::Interstitial)},
              {"rewardedReload", m->ReloadJson(Kind::Rewarded)},
              {"popupWaiting", m->pendingPopup_.has_value()},
              {"startup", m->startup},
              {"provider", AdMediation::Current().Name()},
              {"interstitial", state(m->interstitialAd)},
              {"rewarded", state(m->rewardedAd)},
              {"houseAd", AdMediation::Current().DumpMember()}};
}

}  // namespace vellaby
