/*
 * These tests drive the ad controller from its start-up load to a shown card, a payout and the
 * reload after it. Most of them set the config, call Start with a house provider or with one that
 * serves nothing, then act through wins, losses or a rewarded ad. Time moves only when a test runs
 * frames, and the provider's events reach the controller through a queue, so a check often needs a
 * frame or two after the action. Results are read from the coin balance, the notices, the pop-ups,
 * the analytics records and the log. Later tests cover the settings and the back key.
 */
#include <set>

#include "ads_fixture.h"
#include "platform/input/input.h"
#include "platform/ui/ui_fixture.h"
#include "progress/adjust_token.h"
#include "platform/storage/pref_store.h"
#include "services/house_ad_view.h"
#include "services/iap_free_coins.h"

namespace vellaby::test {
namespace {

TEST_F(AdsTest, StartUpLoadsOneInterstitialAndOneRewardedAd) {
  Start();
  ASSERT_TRUE(ads->interstitialAd && ads->rewardedAd);
  EXPECT_EQ(ads->interstitialAd->AdState(), AdLoadState::Loaded);
  EXPECT_EQ(ads->rewardedAd->AdState(), AdLoadState::Loaded);
  EXPECT_EQ(ads->startup, "ready");
  EXPECT_EQ(ads->interstitialAd->adUnitId(), "inter_unit");
  EXPECT_TRUE(log.Contains("Ad loaded."));
}

TEST_F(AdsTest, AFailedLoadIsAskedForAgainAfterAWaitThatDoublesUpToItsCap) {
  // The wait is 2 to the power of the failure count, held at 60 s: the fifth failure gives 32, the
  // sixth would give 64 and is cut to 60.
  const std::vector<float> waits{2, 4, 8, 16, 32, 60, 60};
  for (size_t i = 0; i < waits.size(); ++i)
    EXPECT_FLOAT_EQ(MediationAds::RetryDelay(static_cast<int>(i) + 1), waits[i]) << "failure " << i + 1;

  // Nothing fills: a failed first interstitial no longer ends start-up, so the run still has its
  // rewarded ad, and each failure brings the next try after the next wait.
  Start(Quick(0.0f));
  // A fill rate of 0 makes every load fail, yet both ad objects must exist, as the later retries
  // and the rewarded button work through them.
  ASSERT_TRUE(ads->interstitialAd && ads->rewardedAd);
  EXPECT_EQ(ads->startup, "ready");
  // Each call takes a new dump, so the count is the one at that moment.
  auto failures = [this] { return MediationAds::DumpMember()["interstitialReload"]["failures"].get<int>(); };
  EXPECT_EQ(failures(), 1);
  RunFor(2.0);   // the try 2 s after the first failure, failed 0.5 s later
  EXPECT_EQ(failures(), 2);
  RunFor(3.0);   // the next one waits 4 s: not yet
  EXPECT_EQ(failures(), 2);
  // Together with the 3 s before, 5 s have now passed, enough for the 4 s wait and the half second
  // the load takes to fail.
  RunFor(2.0);
  EXPECT_EQ(failures(), 3);
  EXPECT_EQ(data->prefData.token, 0);
}

TEST_F(AdsTest, AVideoAskedForThatIsNotThereSaysWhyAndIsAskedForAtOnce) {
  Start(Quick(0.0f));
  ASSERT_EQ(ads->rewardedAd->AdState(), AdLoadState::Unloaded);
  // The refused press does two things at once: it raises the notice and starts a load without
  // waiting for the retry timer.
  EXPECT_FALSE(ads->ShowRewardedAd());
  EXPECT_EQ(notices, std::vector<std::string>{AdNotice::kNotReady});
  EXPECT_EQ(ads->rewardedAd->AdState(), AdLoadState::Loading) << "asked for now, not after the wait";
  EXPECT_EQ(MediationAds::DumpMember()["lastNotice"], AdNotice::kNotReady);
  // Ten more seconds of loads that cannot fill must not turn the earlier press into a payout.
  RunFor(10);
  EXPECT_EQ(data->prefData.token, 0);
}

TEST_F(AdsTest, WithoutVideosAButtonSaysSoAndNothingIsAskedForAgain) {
  Start(std::nullopt);  // the provider that serves nothing
  ASSERT_TRUE(ads->rewardedAd);
  EXPECT_FALSE(ads->ShowRewardedAd());
  // The time that passes would let a retry or a second notice show up; the list must still hold
  // just the one from the press.
  RunFor(5);
  EXPECT_EQ(notices, std::vector<std::string>{AdNotice::kUnavailable});
  EXPECT_TRUE(MediationAds::DumpMember()["rewardedReload"]["retryInSeconds"].is_null())
      << "a provider that serves nothing is not asked again";
}

TEST_F(AdsTest, AFreeCoinsButtonInARunWithoutAnAdControllerSaysSo) {
  // Start is not called, so the button finds no controller and has to raise the notice itself
  // instead of relying on one.
  auto* button = Spawn("Free coins")->AddComponent<IAPFreeCoins>();
  button->GetCoins();
  EXPECT_EQ(notices, std::vector<std::string>{AdNotice::kUnavailable});
}

// adsPerWin 3: the decision at every third win, the counter back to 0 whether or not an ad
// was there to show.
struct InterCase {
  const char* name;
  bool loaded;
  std::vector<int> attemptsAfterWin;  // interstitialAttempts after wins 1..6
  int conversions;                    // level_win_ads_conversion events over the six wins
  int shown;                          // interstitials shown
};

// GoogleTest finds this overload by its argument type and prints the case name in failures.
void PrintTo(const InterCase& c, std::ostream* os) { *os << c.name; }

// AdsTest already brings the test base class, so WithParamInterface is added only to supply
// GetParam.
class InterstitialPace : public AdsTest, public ::testing::WithParamInterface<InterCase> {};

TEST_P(InterstitialPace, EveryThirdWinDecides) {
  const InterCase& c = GetParam();
  // Both thresholds are in place before Start, and only wins follow, so the loss counter plays no
  // part in the expected numbers.
  config->config.adsPerWin = 3;
  config->config.adsPerLose = 3;
  if (c.loaded) Start();
  else Start(std::nullopt);  // the provider that fills nothing
  int shown = 0;
  for (int win = 1; win <= 6; ++win) {
    Win();
    EXPECT_EQ(ads->interstitialAttempts, c.attemptsAfterWin[win - 1]) << "win " << win;
    // The counter runs 1, 2, 0, 1, 2, 0: the win that reaches the threshold resets it in the same
    // step, with or without an ad.
    EXPECT_EQ(ads->WinCounting(), win % 3) << "win " << win;
    if (house && house->Showing()) {
      ++shown;
      // Closing the card of win 3 leads to the reload that lets win 6 show one too; left open, it
      // would block the next.
      CloseAd();
      EXPECT_EQ(ads->interstitialAd->AdState(), AdLoadState::Loaded) << "reloaded after the close";
    }
  }
  // The attempt count rises at each decision, but this event is sent only when an ad was there:
  // two attempts give two events when loaded and none when not.
  EXPECT_EQ(std::count(analytics.events.begin(), analytics.events.end(),
                       std::string(AdjustToken::level_win_ads_conversion)),
            c.conversions);
  EXPECT_EQ(shown, c.shown);
}

// Both rows expect the same attempts, so a change that ties the counter to the ad's load state
// fails the second row.
INSTANTIATE_TEST_SUITE_P(
    AdsPerWin3, InterstitialPace,
    ::testing::Values(InterCase{"Loaded", true, {0, 0, 1, 1, 1, 2}, 2, 2},
                      InterCase{"NotLoaded", false, {0, 0, 1, 1, 1, 2}, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsTest, WinsAndLossesAreCountedApart) {
  config->config.adsPerWin = 3;
  // A threshold of 1 makes the single loss decide at once, which also puts its own counter back to
  // 0.
  config->config.adsPerLose = 1;
  Start();
  Win();
  Win();
  Lose();
  EXPECT_EQ(ads->WinCounting(), 2) << "the loss leaves the win counter alone";
  EXPECT_EQ(ads->LoseCounting(), 0);
  // The whole list is compared, so the two wins below their threshold must have sent nothing.
  EXPECT_EQ(analytics.events, std::vector<std::string>{AdjustToken::level_lose_ads_conversion});
  ASSERT_NE(house->Showing(), nullptr);
  EXPECT_FALSE(house->Showing()->rewarded);
}

TEST_F(AdsTest, ThresholdsOfZeroAndOneAttemptAfterEveryLevel) {
  // Zero must act like one and not switch ads off or divide by zero.
  for (int threshold : {0, 1}) {
    config->config.adsPerLose = threshold;
    if (!ads) Start(std::nullopt);
    // One controller serves both rounds, so attempts add up (2, then 4) and each round is measured
    // from its own starting count.
    int before = ads->interstitialAttempts;
    Lose();
    Lose();
    EXPECT_EQ(ads->interstitialAttempts, before + 2) << "adsPerLose " << threshold;
  }
}

// The Coins payout: min inclusive, max exclusive, equal bounds give that value.
struct CoinsCase {
  int min, max;
  std::set<int> allowed;
};

// The mixed brackets show that the upper bound is left out.
void PrintTo(const CoinsCase& c, std::ostream* os) { *os << "[" << c.min << ", " << c.max << ")"; }

class CoinsRange : public AdsTest, public ::testing::WithParamInterface<CoinsCase> {};

TEST_P(CoinsRange, APayoutStaysBelowTheUpperBound) {
  const CoinsCase& c = GetParam();
  config->config.minAdsCoins = c.min;
  config->config.maxAdsCoins = c.max;
  Start(std::nullopt);
  std::set<int> seen;
  // With ten possible values drawn evenly, a given one is missing after 400 draws with a chance of
  // 0.9 to the power 400, about 5e-19, so the check on the full set does not fail by bad luck.
  for (int i = 0; i < 400; ++i) {
    // The balance keeps growing over the loop, so a payout is the difference around one call.
    int before = data->prefData.token;
    ads->UserRewarded();
    int paid = data->prefData.token - before;
    ASSERT_TRUE(c.allowed.count(paid)) << paid << " outside [" << c.min << ", " << c.max << ")";
    ASSERT_EQ(popups.back().message, std::to_string(paid));
    EXPECT_EQ(popups.back().show, RewardPopupShow::ReplaceCurrent);
    seen.insert(paid);
  }
  EXPECT_EQ(seen, c.allowed) << "every value of the range turns up in 400 draws";
  EXPECT_TRUE(log.Contains("Player is rewarded"));
}

// The second row is the edge case: with 25 as both bounds a half-open range would be empty, so
// equal bounds have to be handled before drawing.
INSTANTIATE_TEST_SUITE_P(Bounds, CoinsRange,
                         ::testing::Values(CoinsCase{10, 20, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
                                           CoinsCase{25, 25, {25}}),
                         [](const auto& p) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the bracket form printed for failures cannot be used here.
                           return "From" + std::to_string(p.param.min) + "To" + std::to_string(p.param.max);
                         });

TEST_F(AdsTest, APayoutIsSavedAtOnce) {
  // Equal bounds take the chance out of the payout, so the balance can be checked exactly: 15,
  // then 30.
  config->config.minAdsCoins = config->config.maxAdsCoins = 15;
  Start(std::nullopt);
  ads->UserRewarded();
  EXPECT_EQ(data->prefData.token, 15);
  EXPECT_NE(PrefStore::Of(engine).GetString("game_data"), "") << "the record is in the store";
  // The door is optional: payment must not depend on a pop-up being there to show it.
  MediationAds::InstallRewardPopup(nullptr);
  ads->UserRewarded();
  EXPECT_EQ(data->prefData.token, 30) << "no pop-up door: the coins are still paid";
}

TEST_F(AdsTest, FreeCoinsPayTheFixedAmountStackedOverTheDialog) {
  config->config.iapFreeCoins = 1500;
  Start();
  auto* button = Spawn("Free coins")->AddComponent<IAPFreeCoins>();
  button->bonusAmountTxt = Spawn("Label")->AddComponent<Text>();
  // The label is attached after the component is made, so a frame has to run before its text is
  // filled in.
  Frame();
  EXPECT_EQ(button->bonusAmountTxt->text(), "1,500");
  button->GetCoins();
  // The press marks the controller with the kind of reward, which is how the payout becomes the
  // fixed 1500 and not a draw between the coin bounds.
  EXPECT_EQ(ads->type, RewardType::IAP_free_coins);
  Frames(2);
  ASSERT_NE(house->Showing(), nullptr);
  EXPECT_TRUE(house->Showing()->rewarded);
  // The reward is earned while the card is still up, so coins and pop-up come at different
  // moments: coins now, pop-up at the close.
  RunFor(5.5);
  EXPECT_EQ(data->prefData.token, 1500);
  EXPECT_TRUE(popups.empty()) << "the pop-up waits for the card to go: under it, it would close unseen";
  CloseAd();
  ASSERT_EQ(popups.size(), 1u);
  // The message is the plain number, while the button's label groups the thousands.
  EXPECT_EQ(popups[0].message, "1500");
  EXPECT_EQ(popups[0].show, RewardPopupShow::Stack);
  // Counted on every press, even when no ad is there to show.
  button->GetCoins();
  button->GetCoins();
  // One press above and two here make three, though the last two come back to back.
  EXPECT_EQ(std::count(analytics.events.begin(), analytics.events.end(),
                       std::string(AdjustToken::shop_credit_videoads_conversion)),
            3);
}

TEST_F(AdsTest, ARewardedAdClosedEarlyOrNeverShownPaysNothing) {
  config->config.minAdsCoins = config->config.maxAdsCoins = 40;
  Start();
  ads->ShowRewardedAd();
  // The card is up but the reward is not yet earned, which is the moment an early close must cost
  // the player.
  RunFor(2.0);
  ASSERT_NE(house->Showing(), nullptr);
  EXPECT_EQ(ads->rewardedAd->AdState(), AdLoadState::Showing);
  ASSERT_TRUE(house->CloseShowing()) << "a rewarded ad closes at any time";
  // The wait outlasts a full showing, so a reward timer still running after the close would pay
  // here; it also gives the reload time to finish.
  RunFor(10);
  EXPECT_EQ(data->prefData.token, 0);
  EXPECT_TRUE(log.Contains("Ad has closed"));
  EXPECT_EQ(ads->rewardedAd->AdState(), AdLoadState::Loaded) << "loaded again after the close";

  // Shown to the end: paid once, however long the card then stays.
  ads->ShowRewardedAd();
  RunFor(8);
  EXPECT_EQ(data->prefData.token, 40);
  EXPECT_EQ(HouseAdView::CountdownText(*house->Showing()), "Reward earned!");
  // Closing after the reward must not pay a second time: the balance stays at 40.
  CloseAd();
  EXPECT_EQ(data->prefData.token, 40);
}

TEST_F(AdsTest, AnInterstitialClosesOnlyAfterItsWait) {
  config->config.adsPerWin = 1;
  Start();
  Win();
  ASSERT_NE(house->Showing(), nullptr);
  // A refused close returns false and leaves the card up, with the full 3 s still on the
  // countdown; 3.1 s later the same call succeeds.
  EXPECT_FALSE(house->CloseShowing());
  EXPECT_EQ(HouseAdView::CountdownText(*house->Showing()), "Close in 3");
  RunFor(3.1);
  EXPECT_TRUE(house->CloseShowing());
}

TEST_F(AdsTest, AShowThatFailsPaysNothingAndReloadsNothing) {
  Start();
  ads->ShowRewardedAd();
  Frames(2);
  // The provider has one screen for both kinds of ad, so the interstitial's show is refused while
  // the rewarded card holds it.
  ads->interstitialAd->Show();  // a second ad while one is on screen
  // The failure arrives as a queued event, so frames must pass before the log and lastError can
  // hold it.
  Frames(2);
  EXPECT_TRUE(log.Contains("Ad failed to show."));
  EXPECT_EQ(ads->lastError, "another ad is showing");
  EXPECT_EQ(data->prefData.token, 0);
}

TEST_F(AdsTest, AnImpressionReportsItsRevenueAndOnlyWhenThereIsOne) {
  HouseAdSettings paying = Quick();
  paying.revenuePerImpression = 0.0125;
  config->config.adsPerWin = 1;
  Start(paying);
  Win();
  ASSERT_EQ(analytics.revenue.size(), 1u);
  // The unit id is the interstitial's own, so the record can be traced to the ad that earned it.
  EXPECT_EQ(analytics.revenue[0], (AdRevenueRecord{"house_label", 0.0125, "USD", "inter_unit"}));
  EXPECT_TRUE(log.Contains("Impression event from ad unit id inter_unit : publisherRevenuePerImpression: 0.0125"));

  // Two ways to have no revenue: data without an amount, then no data at all. Neither may add a
  // record.
  ads->ImpressionEvent(ImpressionEventArgs{"rewarded_unit", ImpressionData{}});
  ads->ImpressionEvent(ImpressionEventArgs{"rewarded_unit", std::nullopt});
  EXPECT_EQ(analytics.revenue.size(), 1u) << "no revenue, no record";
}

TEST_F(AdsTest, TheSameSeedFillsTheSameLoads) {
  auto fills = [this](uint64_t seed) {
    // Each call builds its own provider, so both runs start from the same random state. The ad is
    // declared after the provider and so is destroyed before it.
    HouseAds provider(engine, Quick(0.5f), seed);
    auto ad = provider.CreateInterstitial("u");
    std::string pattern;
    for (int i = 0; i < 12; ++i) {
      bool done = false, ok = false;
      ad->Load([&](bool loaded) { done = true, ok = loaded; });
      while (!done) Frame();
      pattern += ok ? 'x' : '.';
      // A filled ad is shown and closed to use it up before the next Load; 3.1 s gets past the
      // interstitial's closing wait.
      if (ok) {
        ad->Show();
        Frames(2);
        RunFor(3.1);
        provider.CloseShowing();
        Frames(2);
      }
    }
    return pattern;
  };
  // The seed is fixed, so the checks for at least one fill and one failure give the same answer on
  // every run.
  std::string a = fills(11);
  EXPECT_EQ(a, fills(11));
  EXPECT_NE(a.find('x'), std::string::npos);
  EXPECT_NE(a.find('.'), std::string::npos) << "a fill rate of one half fails some loads";
}

TEST_F(AdsTest, EventsWaitForTheFrameThreadsQueue) {
  Start();
  int loaded = 0;
  auto ad = house->CreateInterstitial("u");
  // The handler is added before Load, so a load event raised too early would be counted.
  ad->OnAdLoaded.Add([&] { ++loaded; });
  ad->Load();
  RunFor(0.5);
  // State and event are a frame apart: code that polls AdState sees Loaded before any handler has
  // run.
  EXPECT_EQ(ad->AdState(), AdLoadState::Loaded);
  EXPECT_EQ(loaded, 0) << "not raised inside the provider's step";
  Frame();
  EXPECT_EQ(loaded, 1);
}

TEST_F(AdsTest, TheDumpShowsEachAdObjectsLoadState) {
  Start();
  Json dump = MediationAds::DumpMember();
  // The dump gives states as numbers, 2 for loaded and 3 for showing, so renumbering them breaks
  // whoever reads the dump.
  EXPECT_EQ(dump["interstitial"]["loadState"], 2);
  EXPECT_EQ(dump["rewarded"]["state"], "loaded");
  EXPECT_EQ(dump["provider"], "house");
  ads->ShowRewardedAd();
  Frames(2);
  dump = MediationAds::DumpMember();
  EXPECT_EQ(dump["rewarded"]["loadState"], 3);
  EXPECT_EQ(dump["houseAd"]["showing"]["card"], "theme_canyon");
  EXPECT_EQ(dump["houseAd"]["showing"]["rewarded"], true);
}

}  // namespace
}  // namespace vellaby::test

namespace vellaby::test {
namespace {

TEST_F(AdsTest, TheShippedSettingsReadAndEveryCardHasItsArt) {
  HouseAdSettings s = HouseAdSettings::Load(engine, "config/house_ads.json");
  EXPECT_EQ(s.provider, "house");
  EXPECT_EQ(s.fillRate, 1.0f) << "the game's own cards are local pictures: every load fills";
  ASSERT_GE(s.cards.size(), 2u);
  // A card's title and, for a theme, its art come from the catalogue entry it names (the
  // every-language screens test ties them); what a card brings of its own must be there.
  for (const HouseAdCard& card : s.cards) {
    EXPECT_FALSE(card.id.empty());
    EXPECT_FALSE(card.line.empty()) << card.id;
    // Art is optional on a card; a path that is given must load, and LoadText serves here only as
    // a check that the file is there.
    if (!card.art.empty()) {
      EXPECT_NO_THROW(engine.resources().LoadText(card.art)) << card.id;
    }
  }
  const Json& ids = engine.resources().LoadJson("config/ads.json");
  // The empty default makes a missing key and a blank value fail alike.
  for (const char* key : {"gameId", "interstitialAdUnitId", "rewardedAdUnitId", "revenueSourceLabel"})
    EXPECT_FALSE(ids.value(key, std::string()).empty()) << key;
}

TEST_F(AdsTest, BadHouseAdSettingsNameTheFileAndField) {
  struct Case {
    const char* json;
    const char* says;
  };
  // The last case misspells fillRate in lower case: an unknown key must be refused, not ignored,
  // or the setting would quietly keep its default. The match is case-sensitive, so the message has
  // to repeat the key as written.
  for (const Case& c : {Case{R"({"provider": "network"})", "provider"}, Case{R"({"fillRate": 1.5})", "fillRate"},
                        Case{R"({"loadSeconds": -1})", "seconds"}, Case{R"({"fillrate": 0.5})", "fillrate"}}) {
    WriteTemp("bad_ads.json", c.json);
    // A second engine rooted at the temporary folder finds the bad file by its bare name, as the
    // game's own engine finds its config.
    Engine other(EngineOptions{TempDir()});
    try {
      HouseAdSettings::Load(other, "bad_ads.json");
      // Reached only when Load does not throw; an exception of another type passes the catch and
      // fails the test as well.
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("bad_ads.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vellaby::test

namespace vellaby::test {
namespace {

// Whether the back key reached the screen under the ad this frame.
class BackKeyProbe : public Component {
  VELLABY_COMPONENT(BackKeyProbe)
 public:
  int seen = 0;
  void Update() override {
    // Counts presses the way a game screen would notice them, so a key the card has taken leaves
    // the count alone.
    if (Input::GetKeyDown(KeyCode::Escape)) ++seen;
  }
};

// While a card is on screen the back key is the card's, and nothing under it sees the press: an
// interstitial still counting down stays, one that may close closes, a rewarded ad closes at once.
TEST_F(AdsTest, TheBackKeyIsTheAdsWhileOneIsOnScreen) {
  config->config.adsPerWin = 1;
  Start();
  HandPointer keys;
  InputState::Of(engine).SetSource(&keys);
  auto* probe = Spawn("Screen")->AddComponent<BackKeyProbe>();
  auto back = [&] {
    keys.Key(KeyCode::Escape);
    Frame();
    Frame();  // the close reaches the controller on the next frame
  };

  Win();
  ASSERT_NE(house->Showing(), nullptr);
  back();
  EXPECT_NE(house->Showing(), nullptr) << "still counting down: the key does nothing";
  RunFor(3.1);
  back();
  EXPECT_EQ(house->Showing(), nullptr);
  EXPECT_TRUE(log.Contains("Ad has closed"));

  RunFor(1.0);  // loaded again
  ads->ShowRewardedAd();
  Frames(2);
  ASSERT_NE(house->Showing(), nullptr);
  back();
  EXPECT_EQ(house->Showing(), nullptr) << "a rewarded ad closes at any time (and pays nothing)";
  // Three presses have gone by: one refused, one that closed the interstitial and one that closed
  // the rewarded ad. None may reach the probe, not even the refused one.
  EXPECT_EQ(probe->seen, 0) << "the screen under the card never saw the key";

  back();
  EXPECT_EQ(probe->seen, 1) << "with no card up the key is the screen's again";
  // The input state holds a pointer to the local keys object, so it must be cleared before that
  // object goes out of scope.
  InputState::Of(engine).SetSource(nullptr);
}

}  // namespace
}  // namespace vellaby::test
