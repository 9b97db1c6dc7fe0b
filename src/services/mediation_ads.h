#pragma once
// MediationAds: the advertising controller. This build has no ad network behind it: the
// interstitial is never loaded, so the interstitial decision only keeps the win and loss
// counters that pace interstitials, and rewarded ads never show.

#include <string>

#include "platform/core/engine.h"
#include "platform/core/json.h"

namespace vellaby {

enum class RewardType : int { Coins = 0, IAP_free_coins = 1 };

template <>
struct EnumNames<RewardType> {
  static constexpr std::array<std::string_view, 2> names{"Coins", "IAP_free_coins"};
};

/// Load states of an ad object.
enum class AdLoadState : int { Unloaded = 0, Loading = 1, Loaded = 2, Showing = 3 };

class MediationAds : public Component {
  VELLABY_COMPONENT(MediationAds)

 public:
  RewardType type = RewardType::Coins;
  std::string gameId;
  std::string interstitialAdUnitId = "Interstitial_Android";
  std::string rewardedAdUnitId = "Rewarded_Android";
  int m_winCounting = 0;
  int m_loseCounting = 0;
  /// The stand-in ad service: nothing ever loads.
  AdLoadState interstitialState = AdLoadState::Unloaded;
  AdLoadState rewardedState = AdLoadState::Unloaded;

  /// The live instance, or null when no scene holds one.
  static MediationAds* Ins();

  void Describe(Fields& f) override;
  void Awake() override;

  int WinCounting() const { return m_winCounting; }
  void SetWinCounting(int v) { m_winCounting = v; }
  int LoseCounting() const { return m_loseCounting; }
  void SetLoseCounting(int v) { m_loseCounting = v; }

  /// The interstitial decision after a finished level: true after a win, false after a loss.
  void ShowInterAds(bool win);
  void ShowRewardedAd();

  /// The "ads" member of the state dump: the counters; null without a controller.
  static Json DumpMember();

  /// Interstitials attempted (shown only when one was loaded), for tests and the state dump.
  int interstitialAttempts = 0;

 private:
  void MakeSingleton();
  static inline Ref<MediationAds> s_ins;
};

}  // namespace vellaby
