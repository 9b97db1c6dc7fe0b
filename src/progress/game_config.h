/*
 * Defines the game's settings as a plain record whose Describe pairs each member with its JSON
 * key. ConfigController fills a fresh record from the stored text and moves it over the current
 * one only after the whole read succeeds.
 */
#pragma once
// GameConfig: the game's tunable numbers and identifiers. Field names are also the keys of its
// JSON form (the asset file and the "game_config" override).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/system_language.h"

namespace vellaby {

enum class AdsPlatform : int { Admob = 0, AudienceNetwork = 1 };

template <>
struct EnumNames<AdsPlatform> {
  // Names follow the enumerators' order, with "AudienceNetwork" at index 1 for value 1; keep both
  // lists in step.
  static constexpr std::array<std::string_view, 2> names{"Admob", "AudienceNetwork"};
};

struct GameConfig {
  AdsPlatform adsPlatform = AdsPlatform::Admob;
  // The initialisers matter to overrides: a text holding only {"adPeriod": 5} also sets
  // startingCoins to 0, whatever it was before.
  int adPeriod = 0;
  int rewardedVideoPeriod = 0;
  int rewardedVideoAmount = 0;
  int adsPerWin = 0;
  int adsPerLose = 0;
  int coinsPerStar = 0;
  int minAdsCoins = 0;
  int maxAdsCoins = 0;
  int iapFreeCoins = 0;
  int startingCoins = 0;
  SystemLanguage defaultLanguage = SystemLanguage::English;
  std::vector<SystemLanguage> languagesSupport;
  std::string androidPackageID;
  std::string leaderboardId;
  std::string facebookPageID;

  // A new member needs its line here too, or it is neither read nor written.
  void Describe(Fields& f) {
    f("adsPlatform", adsPlatform);
    f("adPeriod", adPeriod);
    f("rewardedVideoPeriod", rewardedVideoPeriod);
    f("rewardedVideoAmount", rewardedVideoAmount);
    f("adsPerWin", adsPerWin);
    f("adsPerLose", adsPerLose);
    f("coinsPerStar", coinsPerStar);
    f("minAdsCoins", minAdsCoins);
    f("maxAdsCoins", maxAdsCoins);
    f("iapFreeCoins", iapFreeCoins);
    f("startingCoins", startingCoins);
    f("defaultLanguage", defaultLanguage);
    f("languagesSupport", languagesSupport);
    f("androidPackageID", androidPackageID);
    f("leaderboardId", leaderboardId);
    f("facebookPageID", facebookPageID);
  }
};

}  // namespace vellaby
