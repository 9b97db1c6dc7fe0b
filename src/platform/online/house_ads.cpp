/*
 * Runs an ad provider out of the engine's own frames, with no network behind it. Start-up and
 * loading are timed steps in pending_, which Animate counts down; events and completions go out
 * through Post, so they do not run inside the call that caused them. LoadAd, StartShow and
 * CloseShowing move an ad from Unloaded through Loading, Loaded and Showing back to Unloaded. One
 * card at a time is on screen, in showing_.
 */
#include "platform/online/house_ads.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/input/input.h"

namespace vellaby {

HouseAdSettings HouseAdSettings::Load(Engine& engine, const std::string& path) {
  Json node = engine.resources().LoadJson(path);
  if (!node.is_object()) throw ContentError(path + ": expected an object of house-ad settings");
  HouseAdSettings s;
  Fields f(Fields::Mode::Read, node, nullptr, path);
  s.Describe(f);
  f.CheckUnknown();
  if (s.provider != "house" && s.provider != "none")
    throw ContentError(path + ": provider: expected \"house\" or \"none\", found \"" + s.provider + "\"");
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
  if (!(s.fillRate >= 0 && s.fillRate <= 1))
    throw ContentError(path + ": fillRate: expected a share from 0 to 1");
  for (float v : {s.initSeconds, s.loadSeconds, s.interstitialCloseAfterSeconds, s.rewardedSeconds})
    if (!(v >= 0)) throw ContentError(path + ": the waits are seconds from 0");
  return s;
}

// The provider's side of an ad object, whatever its kind.
class HouseAds::Ad {
 public:
  virtual ~Ad() = default;
  virtual AdObject& Object() = 0;
  virtual RewardedAd* Rewarded() = 0;
  AdLoadState state = AdLoadState::Unloaded;
};

namespace {

// Joins the ad type the game sees to the provider's side of it. Load and Show pass the object on
// to LoadAd and ShowAd; shared_from_this needs a shared_ptr to own it already, as MakeAd arranges.
template <class Base>
class HouseAdObject final : public Base,
                            public HouseAds::Ad,
                            public std::enable_shared_from_this<HouseAdObject<Base>> {
 public:
  HouseAdObject(std::string adUnitId, std::function<void(std::shared_ptr<HouseAds::Ad>, std::function<void(bool)>)> load,
                std::function<void(std::shared_ptr<HouseAds::Ad>)> show)
      : Base(std::move(adUnitId)), load_(std::move(load)), show_(std::move(show)) {}
  AdLoadState AdState() const override { return state; }
  void Load(std::function<void(bool)> done) override { load_(this->shared_from_this(), std::move(done)); }
  void Show() override { show_(this->shared_from_this()); }
  AdObject& Object() override { return *this; }
  RewardedAd* Rewarded() override {
    // Chosen at compile time, since the first return would not compile for an interstitial.
    if constexpr (std::is_base_of_v<RewardedAd, Base>) return this;
    else return nullptr;
  }

 private:
  std::function<void(std::shared_ptr<HouseAds::Ad>, std::function<void(bool)>)> load_;
  std::function<void(std::shared_ptr<HouseAds::Ad>)> show_;
};

}  // namespace

struct HouseAds::Pending {
  float secondsLeft = 0;
  std::function<void()> step;
};

struct HouseAds::OnScreen {
  std::weak_ptr<Ad> ad;
  HouseAdShowing info;
};

// The constant keeps these draws from matching another generator given the same plain seed. The
// engine must outlive this object, whose destructor unregisters it.
HouseAds::HouseAds(Engine& engine, HouseAdSettings settings, uint64_t seed)
    : engine_(engine), settings_(std::move(settings)), random_(seed ^ 0x486f757365416473ull) {
  engine_.AddSystem(this);
}

HouseAds::~HouseAds() { engine_.RemoveSystem(this); }

// The step is dropped if the provider is destroyed before the queue runs it, which is what lets
// steps capture this.
void HouseAds::Post(std::function<void()> step) {
  engine_.mainThread().Post([alive = std::weak_ptr<char>(alive_), step = std::move(step)] {
    if (!alive.expired()) step();
  });
}

void HouseAds::Initialize(const AdInitializationOptions& options,
                          std::function<void(bool, const std::string&)> done) {
  Log::Info("house ads: starting for game {}", options.gameId);
  pending_.push_back(std::make_unique<Pending>(Pending{settings_.initSeconds, [this, done] {
    initialized_ = true;
    Post([done] {
      if (done) done(true, "");
    });
  }}));
}


void HouseAds::LoadAd(const std::shared_ptr<Ad>& ad, std::function<void(bool)> done) {
  // No second load starts here: the caller hears true for Loaded, false for Loading or Showing,
  // and no ad event is raised.
  if (ad->state != AdLoadState::Unloaded) {
    Post([done, ok = ad->state == AdLoadState::Loaded] {
      if (done) done(ok);
    });
    return;
  }
  ad->state = AdLoadState::Loading;
  // Held weakly so that a pending load does not keep the ad alive. If the game drops it first,
  // neither the event nor done is called.
  std::weak_ptr<Ad> watch = ad;
  pending_.push_back(std::make_unique<Pending>(Pending{settings_.loadSeconds, [this, watch, done] {
    auto self = watch.lock();
    if (!self) return;
    // A rate of 1 takes no draw; a lower one takes one draw per load that gets here. At 0.25 a
    // draw of 0.2 fills and 0.25 itself does not. An unfilled ad is Unloaded again and may be
    // retried.
    bool filled = settings_.fillRate >= 1.0f || random_.Value() < settings_.fillRate;
    self->state = filled ? AdLoadState::Loaded : AdLoadState::Unloaded;
    Post([watch, done, filled] {
      auto s = watch.lock();
      if (!s) return;
      if (filled) s->Object().OnAdLoaded.Invoke();
      else s->Object().OnAdFailedToLoad.Invoke(AdError{"no fill"});
      if (done) done(filled);
    });
  }}));
}

void HouseAds::ShowAd(const std::shared_ptr<Ad>& ad) {
  // StartShow sets showing_ before it returns, so a second Show in the same frame already finds
  // the screen taken.
  if (ad->state == AdLoadState::Loaded && !showing_) {
    StartShow(ad);
    return;
  }
  std::string why = ad->state != AdLoadState::Loaded ? "not loaded" : "another ad is showing";
  std::weak_ptr<Ad> watch = ad;
  Post([watch, why] {
    if (auto s = watch.lock()) s->Object().OnAdFailedToShow.Invoke(AdError{why});
  });
}

template <class T>
std::shared_ptr<T> HouseAds::MakeAd(const std::string& adUnitId) {
  auto ad = std::make_shared<HouseAdObject<T>>(
      adUnitId, [this](std::shared_ptr<Ad> a, std::function<void(bool)> done) { LoadAd(a, std::move(done)); },
      [this](std::shared_ptr<Ad> a) { ShowAd(a); });
  return ad;
}

std::shared_ptr<InterstitialAd> HouseAds::CreateInterstitial(const std::string& adUnitId) {
  return MakeAd<InterstitialAd>(adUnitId);
}

std::shared_ptr<RewardedAd> HouseAds::CreateRewarded(const std::string& adUnitId) {
  return MakeAd<RewardedAd>(adUnitId);
}

void HouseAds::StartShow(const std::shared_ptr<Ad>& ad) {
  ad->state = AdLoadState::Showing;
  HouseAdShowing info;
  // Both kinds of ad share one rotation: with three cards the order is 0, 1, 2, 0. An empty list
  // leaves the card blank and skips a modulo by zero.
  if (!settings_.cards.empty()) info.card = settings_.cards[nextCard_++ % settings_.cards.size()];
  info.rewarded = ad->Rewarded() != nullptr;
  info.adUnitId = ad->Object().adUnitId();
  info.length = info.rewarded ? settings_.rewardedSeconds : settings_.interstitialCloseAfterSeconds;
  showing_ = std::make_unique<OnScreen>(OnScreen{ad, info});
  std::weak_ptr<Ad> watch = ad;
  std::optional<double> revenue;
  if (settings_.revenuePerImpression >= 0) revenue = settings_.revenuePerImpression;
  Post([this, watch, info, revenue] {
    auto s = watch.lock();
    if (!s) return;
    // The card may have closed before this step runs, so the presenter is called only if the same
    // ad is still up. The events below go out either way.
    if (present_ && showing_ && showing_->ad.lock() == s) present_(showing_->info);
    s->Object().OnAdShown.Invoke();
    ImpressionEventArgs impression{info.adUnitId, ImpressionData{revenue}};
    OnImpression.Invoke(impression);
  });
}

const HouseAdShowing* HouseAds::Showing() const { return showing_ ? &showing_->info : nullptr; }

bool HouseAds::CloseShowing() {
  if (!showing_ || !showing_->info.CanClose()) return false;
  std::weak_ptr<Ad> watch = showing_->ad;
  // Clearing showing_ frees the screen for another ad at once. The closed ad becomes Unloaded, so
  // it needs a new load before it can show again.
  showing_.reset();
  if (auto ad = watch.lock()) {
    ad->state = AdLoadState::Unloaded;
    Post([watch] {
      if (auto s = watch.lock()) s->Object().OnAdClosed.Invoke();
    });
  }
  return true;
}

void HouseAds::AfterInput() {
  if (!showing_) return;
  InputState& in = InputState::Of(engine_);
  if (!in.GetKeyDown(KeyCode::Escape)) return;
  // Used up whether or not the card may close yet: an interstitial still counting down must not
  // let the key through to the result dialog beneath it.
  in.UseKey(KeyCode::Escape);
  CloseShowing();
}

void HouseAds::Animate() {
  float dt = engine_.clock().unscaledDeltaTime();
  if (!pending_.empty()) {
    std::vector<std::unique_ptr<Pending>> due;
    // With loadSeconds 1.5 and frames of 0.5 s, a load comes due on the third Animate. A step
    // added by a due step waits for a later call.
    for (auto& p : pending_) p->secondsLeft -= dt;
    // Due steps leave the list before they run: a step may add another.
    for (auto it = pending_.begin(); it != pending_.end();) {
      if ((*it)->secondsLeft <= 0) {
        due.push_back(std::move(*it));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& p : due) p->step();
  }
  if (showing_) {
    auto ad = showing_->ad.lock();
    if (!ad) {
      // The game let go of the ad while it was up, so the card ends without a closed event.
      showing_.reset();
      return;
    }
    HouseAdShowing& info = showing_->info;
    info.elapsed += dt;
    // rewardEarned limits this to once per showing. With a length of 8, closing at 7.9 s pays
    // nothing because elapsed stops with the card; from 8 s the reward is posted and the card
    // stays up until closed.
    if (info.rewarded && !info.rewardEarned && info.elapsed >= info.length) {
      info.rewardEarned = true;
      std::weak_ptr<Ad> watch = ad;
      Post([watch] {
        if (auto s = watch.lock())
          if (RewardedAd* r = s->Rewarded()) r->OnUserRewarded.Invoke();
      });
    }
  }
}

Json HouseAds::DumpMember() const {
  Json j{{"provider", "house"}, {"initialized", initialized_}, {"fillRate", settings_.fillRate}};
  if (!showing_) {
    j["showing"] = nullptr;
  } else {
    const HouseAdShowing& s = showing_->info;
    // The seconds are rounded up: 3.2 left reads 4, and 0 appears only when the wait is over.
    j["showing"] = Json{{"card", s.card.id},
                        {"rewarded", s.rewarded},
                        {"adUnitId", s.adUnitId},
                        {"secondsLeft", std::ceil(s.SecondsLeft())},
                        {"canClose", s.CanClose()},
                        {"rewardEarned", s.rewardEarned}};
  }
  return j;
}

}  // namespace vellaby
