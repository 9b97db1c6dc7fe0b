#pragma once
// HouseAds: the advertising provider of this build. There is no ad network client for Linux
// desktops, so the game promotes itself: each ad is a full-screen card for one of its own
// themes or archers. A load fills after a short delay, or not, by the configured fill rate
// drawn from the provider's own seeded source (so a headless run repeats exactly and the
// game's other random draws do not move); an interstitial can be closed a few seconds after it
// shows; a rewarded ad counts down and earns its reward only when the count reaches zero, so
// closing it early pays nothing.
//
// The provider keeps the clock and the state; drawing the card is a presenter's job, which the
// game installs (SetPresenter). Without one the card shows nowhere and only CloseShowing ends it.
//
// While a card is on screen the back key is the card's: it closes the card where the card may
// close and does nothing otherwise, and nothing under the card sees the press.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/random.h"
#include "platform/online/ad_mediation.h"

namespace vellaby {

/// One promotion: what the card says and the art it shows.
struct HouseAdCard {
  std::string id;
  std::string title;
  std::string line;
  /// A sprite path in the content folder.
  std::string art;

  void Describe(Fields& f) {
    f("id", id);
    f("title", title);
    f("line", line);
    f("art", art);
  }
};

struct HouseAdSettings {
  /// "house" shows the game's own cards; "none" fails every load.
  std::string provider = "house";
  float initSeconds = 0.2f;
  float loadSeconds = 1.5f;
  /// The share of loads that fill, 0 to 1.
  float fillRate = 1.0f;
  float interstitialCloseAfterSeconds = 4.0f;
  float rewardedSeconds = 8.0f;
  /// Revenue reported with each impression; below 0 reports none (a house ad earns nothing).
  double revenuePerImpression = -1.0;
  std::vector<HouseAdCard> cards;

  void Describe(Fields& f) {
    f("provider", provider);
    f("initSeconds", initSeconds);
    f("loadSeconds", loadSeconds);
    f("fillRate", fillRate);
    f("interstitialCloseAfterSeconds", interstitialCloseAfterSeconds);
    f("rewardedSeconds", rewardedSeconds);
    f("revenuePerImpression", revenuePerImpression);
    f("cards", cards);
  }

  /// Reads `path` of the engine's content; a mistake throws ContentError naming the file.
  static HouseAdSettings Load(Engine& engine, const std::string& path);
};

/// The ad on screen, as a presenter draws it.
struct HouseAdShowing {
  HouseAdCard card;
  bool rewarded = false;
  std::string adUnitId;
  /// Real seconds since the card showed.
  float elapsed = 0;
  /// Rewarded: the length of the countdown; interstitial: when the close button appears.
  float length = 0;
  bool rewardEarned = false;

  float SecondsLeft() const { return length > elapsed ? length - elapsed : 0.0f; }
  /// An interstitial closes once its wait is over; a rewarded ad closes at any time.
  bool CanClose() const { return rewarded || elapsed >= length; }
};

class HouseAds : public AdMediation, public EngineSystem {
 public:
  /// Takes part in `engine`'s frames from now on; `seed` seeds the fill draws.
  HouseAds(Engine& engine, HouseAdSettings settings, uint64_t seed);
  ~HouseAds() override;

  void Initialize(const AdInitializationOptions& options,
                  std::function<void(bool ok, const std::string& error)> done) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;
  Json DumpMember() const override;
  std::string Name() const override { return "house"; }

  /// Called on the frame thread each time a card starts showing.
  void SetPresenter(std::function<void(const HouseAdShowing&)> present) { present_ = std::move(present); }
  /// The ad on screen, or null.
  const HouseAdShowing* Showing() const;
  /// Closes the ad on screen when it may close (the player's close button); false otherwise.
  bool CloseShowing();
  const HouseAdSettings& settings() const { return settings_; }

  /// Takes this frame's back key while a card is on screen, before any dialog or screen reads it.
  void AfterInput() override;
  /// Time passes in real seconds, so a paused game still counts an ad down.
  void Animate() override;

  class Ad;

 private:
  struct Pending;
  struct OnScreen;
  void Post(std::function<void()> step);
  void StartShow(const std::shared_ptr<Ad>& ad);
  void LoadAd(const std::shared_ptr<Ad>& ad, std::function<void(bool)> done);
  void ShowAd(const std::shared_ptr<Ad>& ad);
  template <class T>
  std::shared_ptr<T> MakeAd(const std::string& adUnitId);

  Engine& engine_;
  HouseAdSettings settings_;
  Random random_;
  std::function<void(const HouseAdShowing&)> present_;
  std::unique_ptr<OnScreen> showing_;
  std::vector<std::unique_ptr<Pending>> pending_;
  size_t nextCard_ = 0;
  bool initialized_ = false;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
  friend class Ad;
};

}  // namespace vellaby
