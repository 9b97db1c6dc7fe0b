#pragma once
// AdMediation: the advertising service as the game sees it. The service starts with a game id,
// makes one interstitial or rewarded ad object per ad unit, and publishes an impression for
// every ad that shows. Every event and every completion reaches the game on the frame thread
// through the engine's main-thread queue, never inside the call that caused it: the game's
// handlers change the save record and open dialogs.
//
// Until a provider installs itself the engine holds one that starts and then fails every load,
// which is also what a player who wants no ads gets.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json.h"
#include "platform/core/multicast.h"

namespace vellaby {

/// Load states of an ad object, as the service numbers them.
enum class AdLoadState : int { Unloaded = 0, Loading = 1, Loaded = 2, Showing = 3 };

struct AdError {
  std::string message;
};

/// What the service knows of one impression; the revenue is absent where the ad paid nothing
/// that the service could count.
struct ImpressionData {
  std::optional<double> publisherRevenuePerImpression;
};

struct ImpressionEventArgs {
  std::string adUnitId;
  std::optional<ImpressionData> impressionData;
};

/// An ad object's or the provider's event, raised on the frame thread.
template <class... A>
struct AdEvent : Multicast<A...> {
  AdEvent() : Multicast<A...>("ad event handler") {}
};

class AdObject {
 public:
  explicit AdObject(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}
  virtual ~AdObject() = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  const std::string& adUnitId() const { return adUnitId_; }
  virtual AdLoadState AdState() const = 0;
  /// Starts loading. `done(loaded)` runs on the frame thread right after the loaded or failed
  /// event, so a routine can wait for it. A load while loading, loaded or showing answers at
  /// once with the state it finds (true only when loaded).
  virtual void Load(std::function<void(bool loaded)> done = {}) = 0;
  /// Asks the ad to show; the answer comes as the showed or failed-to-show event.
  virtual void Show() = 0;

  AdEvent<> OnAdLoaded;
  AdEvent<const AdError&> OnAdFailedToLoad;
  AdEvent<> OnAdShown;
  AdEvent<const AdError&> OnAdFailedToShow;
  AdEvent<> OnAdClosed;

 private:
  std::string adUnitId_;
};

class InterstitialAd : public AdObject {
 public:
  using AdObject::AdObject;
};

class RewardedAd : public AdObject {
 public:
  using AdObject::AdObject;
  /// Raised once per showing, when the player has earned the reward.
  AdEvent<> OnUserRewarded;
};

struct AdInitializationOptions {
  std::string gameId;
};

class AdMediation {
 public:
  virtual ~AdMediation() = default;

  /// Starts the service; `done(ok, error)` runs on the frame thread.
  virtual void Initialize(const AdInitializationOptions& options,
                          std::function<void(bool ok, const std::string& error)> done) = 0;
  /// Ad objects are shared with the provider, which only watches them: events of an object
  /// whose last owner let it go are dropped.
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;
  /// What the provider shows of itself in the state dump.
  virtual Json DumpMember() const { return nullptr; }
  /// "house", "none"...
  virtual std::string Name() const = 0;

  /// The impression publisher: one event per ad that starts showing.
  AdEvent<const ImpressionEventArgs&> OnImpression;

  /// The provider in use on the current engine.
  static AdMediation& Current();
  /// Installs `mediation` (not owned; it must outlive its use) on the current engine; null
  /// goes back to the one that fills nothing.
  static void Install(AdMediation* mediation);
};

/// The provider for no ads: it starts, and every load fails.
class NoAdsMediation : public AdMediation {
 public:
  void Initialize(const AdInitializationOptions& options,
                  std::function<void(bool ok, const std::string& error)> done) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
  std::string Name() const override { return "none"; }
};

const char* AdLoadStateName(AdLoadState state);

}  // namespace vellaby
