#pragma once
// The ad controller on the house-ad provider: the player's record and configuration in place,
// analytics, the reward pop-up and the notices to the player recorded instead of sent or shown.

#include <memory>
#include <string>
#include <vector>

#include "platform/online/analytics_events.h"
#include "platform/online/house_ads.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "services/mediation_ads.h"
#include "support/headless.h"

namespace vellaby::test {

struct RecordedAnalytics : AnalyticsEvents {
  std::vector<std::string> events;
  std::vector<AdRevenueRecord> revenue;
  void TrackEvent(const std::string& token) override { events.push_back(token); }
  void TrackAdRevenue(const AdRevenueRecord& r) override { revenue.push_back(r); }
};

struct ShownPopup {
  std::string message;
  RewardPopupShow show;
};

class AdsTest : public HeadlessTest {
 protected:
  AdsTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    data = Spawn("GameData")->AddComponent<GameData>();
    data->LoadData({});
    config = Spawn("ConfigController")->AddComponent<ConfigController>();
    AnalyticsEvents::Install(&analytics);
    MediationAds::InstallRewardPopup([this](const std::string& m, RewardPopupShow s) {
      popups.push_back({m, s});
      return true;
    });
    MediationAds::InstallNotice([this](const std::string& key) { notices.push_back(key); });
  }
  ~AdsTest() override {
    engine.routines().Clear();
    engine.world().DestroyAllNow();
    AdMediation::Install(nullptr);
    AnalyticsEvents::Install(nullptr);
    MediationAds::InstallRewardPopup(nullptr);
    MediationAds::InstallNotice(nullptr);
  }

  static HouseAdSettings Quick(float fillRate = 1.0f) {
    HouseAdSettings s;
    s.initSeconds = 0.1f;
    s.loadSeconds = 0.5f;
    s.fillRate = fillRate;
    s.interstitialCloseAfterSeconds = 3;
    s.rewardedSeconds = 5;
    s.cards = {{"theme_canyon", "Red Canyon", "Ten new rescues", ""}};
    return s;
  }

  /// A provider installed (none: the engine's provider that fills nothing) and a controller
  /// that has run its start-up.
  MediationAds* Start(std::optional<HouseAdSettings> settings = Quick(), uint64_t seed = 7) {
    if (settings) {
      house = std::make_unique<HouseAds>(engine, *settings, seed);
      AdMediation::Install(house.get());
    }
    ads = Spawn("Ads")->AddComponent<MediationAds>([](MediationAds& m) {
      m.gameId = "test-game";
      m.interstitialAdUnitId = "inter_unit";
      m.rewardedAdUnitId = "rewarded_unit";
      m.revenueSourceLabel = "house_label";
    });
    RunFor(2.0);
    return ads;
  }

  void Win() {
    ads->SetWinCounting(ads->WinCounting() + 1);
    ads->ShowInterAds(true);
    Frames(2);
  }
  void Lose() {
    ads->SetLoseCounting(ads->LoseCounting() + 1);
    ads->ShowInterAds(false);
    Frames(2);
  }
  /// Closes the ad on screen once it may close, as the player's close button does.
  void CloseAd() {
    while (house->Showing() && !house->Showing()->CanClose()) Frame();
    ASSERT_TRUE(house->CloseShowing());
    RunFor(1.0);
  }

  GameData* data = nullptr;
  ConfigController* config = nullptr;
  MediationAds* ads = nullptr;
  std::unique_ptr<HouseAds> house;
  RecordedAnalytics analytics;
  std::vector<ShownPopup> popups;
  /// The text keys the player was told, oldest first.
  std::vector<std::string> notices;
};

}  // namespace vellaby::test
