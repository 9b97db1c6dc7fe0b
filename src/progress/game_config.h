#pragma once
// GameConfig: the game's tunable numbers and identifiers. Field names are also the keys of its
// JSON form (the asset file and the "game_config" override).

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/system_language.h"
#include "progress/save_record.h"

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
    // Every count and amount is bounded, so that sums over them (a win's coins are stars times
    // coinsPerStar) stay within what the save record can hold.
    for (auto [name, value] : {std::pair{"adPeriod", adPeriod},
                               {"rewardedVideoPeriod", rewardedVideoPeriod},
                               {"rewardedVideoAmount", rewardedVideoAmount},
                               {"adsPerWin", adsPerWin},
                               {"adsPerLose", adsPerLose}})
      f.Check(value >= 0 && value <= kMaxCount, name,
              "must be from 0 to " + std::to_string(kMaxCount) + ", not " + std::to_string(value));
    for (auto [name, value] : {std::pair{"coinsPerStar", coinsPerStar}, {"minAdsCoins", minAdsCoins},
                               {"maxAdsCoins", maxAdsCoins}, {"iapFreeCoins", iapFreeCoins},
                               {"startingCoins", startingCoins}})
      f.Check(value >= 0 && value <= PrefData::kMaxToken, name,
              "must be from 0 to " + std::to_string(PrefData::kMaxToken) + " coins, not " +
                  std::to_string(value));
    f.Check(minAdsCoins <= maxAdsCoins, "maxAdsCoins",
            "must not be below minAdsCoins (" + std::to_string(minAdsCoins) + ")");
    f.Check(languagesSupport.size() <= kMaxLanguages, "languagesSupport",
            "lists " + std::to_string(languagesSupport.size()) + " languages; at most " +
                std::to_string(kMaxLanguages) + " are allowed");
  }

  /// The largest period, count or ad threshold the configuration may set.
  static constexpr int kMaxCount = 1'000'000;
  /// The most languages languagesSupport may list.
  static constexpr size_t kMaxLanguages = 256;
};

}  // namespace vellaby
