#pragma once
// MediationAds: the advertising controller. It starts the ad service, keeps one interstitial
// and one rewarded ad loaded, decides after every finished level whether an interstitial is
// due, shows a rewarded ad when a screen asks and pays its reward in coins, and reports ad
// revenue and ad conversions to the analytics service. It lives for the whole run.
//
// The ad service is whatever provider the app installed (platform/online/ad_mediation.h); its
// events arrive on the frame thread. The reward pop-up belongs to the dialogs, which sit above
// this folder: they install a door (InstallRewardPopup); without one the coins are paid and
// saved and no pop-up shows. The pop-up waits until the rewarded ad has left the screen, so the
// player sees it over the screen the video was asked for from.
//
// A load that fails is asked for again after a wait that doubles with each failure in a row, from
// kFirstRetrySeconds up to kMaxRetrySeconds (real time, so a paused game still retries); a load
// that fills starts the count again. A button that asks for a video that is not there says why
// through the notice door (InstallNotice), which the dialogs fill with a toast in the player's
// language, and asks for the ad again at once.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/json.h"
#include "platform/online/ad_mediation.h"

namespace vellaby {

enum class RewardType : int { Coins = 0, IAP_free_coins = 1 };

template <>
struct EnumNames<RewardType> {
  static constexpr std::array<std::string_view, 2> names{"Coins", "IAP_free_coins"};
};

/// The ad identifiers, kept in content/config/ads.json.
struct AdsSettings {
  std::string gameId;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  /// The source label of ad revenue records: names the mediation service the revenue came through.
  std::string revenueSourceLabel;

  void Describe(Fields& f) {
    f("gameId", gameId);
    f("interstitialAdUnitId", interstitialAdUnitId);
    f("rewardedAdUnitId", rewardedAdUnitId);
    f("revenueSourceLabel", revenueSourceLabel);
  }
};

/// How the reward pop-up goes over the dialog already open.
enum class RewardPopupShow { ReplaceCurrent, Stack };

/// The text keys of what the player is told when a video cannot play.
struct AdNotice {
  /// The video is still loading, or is being asked for again.
  static constexpr const char* kNotReady = "video_not_ready";
  /// This run has no videos at all (no ad service, or one that serves none).
  static constexpr const char* kUnavailable = "video_unavailable";
};

class MediationAds : public Component {
  VELLABY_COMPONENT(MediationAds)

 public:
  RewardType type = RewardType::Coins;
  std::string gameId;
  std::string interstitialAdUnitId;
  std::string rewardedAdUnitId;
  std::string revenueSourceLabel;
  std::shared_ptr<RewardedAd> rewardedAd;
  std::shared_ptr<InterstitialAd> interstitialAd;
  int winCounting_ = 0;
  int loseCounting_ = 0;
  /// Where the identifiers come from; a value set on the component itself wins.
  AdsSettings settings;

  /// The registered instance, or null when the run has none (a scene played on its own): every
  /// caller goes on without ads then.
  static MediationAds* Find();

  void Describe(Fields& f) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  int WinCounting() const { return winCounting_; }
  void SetWinCounting(int v) { winCounting_ = v; }
  int LoseCounting() const { return loseCounting_; }
  void SetLoseCounting(int v) { loseCounting_ = v; }

  /// The interstitial decision after a finished level: true after a win, false after a loss.
  void ShowInterAds(bool win);
  /// Shows the rewarded ad if one is loaded; set `type` first. Pays only on user rewarded.
  /// Otherwise tells the player why and, when the ad is not loading, asks for it now; false then.
  bool ShowRewardedAd();

  // The service's events; public so that a provider's test can drive them.
  void AdLoaded();
  void AdFailedToLoad(const AdError& error);
  void AdShown();
  void AdFailedToShow(const AdError& error);
  void AdClosed();
  void UserRewarded();
  void ImpressionEvent(const ImpressionEventArgs& impression);

  /// The dialogs' door: shows the reward pop-up with `message`; false when there is no dialog
  /// registered for rewards. Installed once by the dialog side; null removes it.
  using RewardPopup = std::function<bool(const std::string& message, RewardPopupShow show)>;
  static void InstallRewardPopup(RewardPopup popup);
  /// The dialogs' door for telling the player something, by text key (an AdNotice); null removes it.
  using Notice = std::function<void(const std::string& key)>;
  static void InstallNotice(Notice notice);
  /// Tells the player `key` through the notice door, or logs it without one.
  static void TellPlayer(const std::string& key);

  /// The first wait before a failed load is asked for again, and the longest.
  static constexpr float kFirstRetrySeconds = 2.0f;
  static constexpr float kMaxRetrySeconds = 60.0f;
  /// The wait before asking again after `failures` failed loads in a row (1 or more).
  static float RetryDelay(int failures);

  /// The "ads" member of the state dump: counters, type and each ad object's load state; null
  /// without a controller.
  static Json DumpMember();

  /// Where start-up stands: "waiting", "initialising", "loading interstitial",
  /// "loading rewarded", "ready", or "stopped: ..." when a step failed.
  std::string startup = "waiting";
  /// Interstitial decisions that were due (shown only when one was loaded), for tests and the dump.
  int interstitialAttempts = 0;
  /// Why the last load or show failed, as the service said.
  std::string lastError;
  /// The key of the last thing the player was told, for tests and the dump.
  std::string lastNotice;

 private:
  enum class Kind { Interstitial, Rewarded };
  /// The reload plan of one ad object.
  struct Reload {
    int failures = 0;
    bool pending = false;
    /// Real time when the pending reload starts.
    double at = 0;
  };
  /// A payout's pop-up held until the rewarded ad has closed.
  struct PendingPopup {
    std::string message;
    RewardPopupShow show = RewardPopupShow::ReplaceCurrent;
  };

  Routine StartUp();
  Routine ReloadLater(Kind kind, float seconds);
  void MakeSingleton();
  template <class T>
  void Register(T& ad, Kind kind);
  AdObject* Ad(Kind kind) const;
  Reload& ReloadOf(Kind kind) { return kind == Kind::Interstitial ? interReload_ : rewardReload_; }
  void LoadFailed(Kind kind);
  void ShowFailed(Kind kind);
  void Closed(Kind kind);
  void ShowPopup(const PendingPopup& popup);
  Json ReloadJson(Kind kind) const;

  Reload interReload_, rewardReload_;
  std::optional<PendingPopup> pendingPopup_;
  struct Answer {
    bool done = false;
    bool ok = false;
    std::string error;
  };
  std::shared_ptr<Answer> answer_;
  size_t impressionHandler_ = 0;
  bool impressionRegistered_ = false;
};

}  // namespace vellaby
