/*
 * Serves as the ad provider when no other is installed: starting succeeds, loads fail and shows
 * are refused. Current and Install go through the engine's provider slot, with NoAdsMediation as
 * the fallback. The objects it creates answer through the main-thread queue, so a caller has
 * returned from its own call before an event or completion runs.
 */
#include "platform/online/ad_mediation.h"

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"

namespace vellaby {
namespace {

// An ad object that never fills: a load goes to loading and fails at the next frame.
template <class Base>
class EmptyAd : public Base, public std::enable_shared_from_this<EmptyAd<Base>> {
 public:
  using Base::Base;
  AdLoadState AdState() const override { return state_; }
  void Load(std::function<void(bool)> done) override {
    // A load made while another is pending raises no event of its own and only posts its answer.
    // That answer is false here, since state_ moves just between Unloaded and Loading.
    if (state_ != AdLoadState::Unloaded) {
      Engine::Current().mainThread().Post([done, ok = state_ == AdLoadState::Loaded] {
        if (done) done(ok);
      });
      return;
    }
    state_ = AdLoadState::Loading;
    std::weak_ptr<EmptyAd> watch = this->shared_from_this();
    Engine::Current().mainThread().Post([watch, done] {
      // The queue does not keep the ad alive: once its last owner lets go, neither the event nor
      // done runs.
      auto self = watch.lock();
      if (!self) return;
      // Reset before the event, so a handler that calls Load again starts a new load instead of
      // being answered as busy.
      self->state_ = AdLoadState::Unloaded;
      self->OnAdFailedToLoad.Invoke(AdError{"no ads: the provider is \"none\""});
      if (done) done(false);
    });
  }
  void Show() override {
    std::weak_ptr<EmptyAd> watch = this->shared_from_this();
    Engine::Current().mainThread().Post([watch] {
      if (auto self = watch.lock()) self->OnAdFailedToShow.Invoke(AdError{"not loaded"});
    });
  }

 private:
  AdLoadState state_ = AdLoadState::Unloaded;
};

}  // namespace

AdMediation& AdMediation::Current() { return CurrentProvider<AdMediation, NoAdsMediation>(); }

void AdMediation::Install(AdMediation* mediation) { InstallProvider<AdMediation, NoAdsMediation>(mediation); }

void NoAdsMediation::Initialize(const AdInitializationOptions&,
                                std::function<void(bool, const std::string&)> done) {
  Engine::Current().mainThread().Post([done] {
    if (done) done(true, "");
  });
}

std::shared_ptr<InterstitialAd> NoAdsMediation::CreateInterstitial(const std::string& adUnitId) {
  return std::make_shared<EmptyAd<InterstitialAd>>(adUnitId);
}

std::shared_ptr<RewardedAd> NoAdsMediation::CreateRewarded(const std::string& adUnitId) {
  return std::make_shared<EmptyAd<RewardedAd>>(adUnitId);
}

const char* AdLoadStateName(AdLoadState state) {
  switch (state) {
    case AdLoadState::Unloaded: return "unloaded";
    case AdLoadState::Loading: return "loading";
    case AdLoadState::Loaded: return "loaded";
    case AdLoadState::Showing: return "showing";
  }
  return "?";
}

}  // namespace vellaby
