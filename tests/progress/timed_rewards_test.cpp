// The stamps of timed actions on a clock the test sets, and the repeating action's first run.
#include <gtest/gtest.h>

#include <limits>

#include "progress/prefs.h"
#include "progress/repeating_action.h"
#include "progress/skin_shop.h"
#include "progress/time_actions.h"
#include "progress_fixture.h"

namespace vellaby::test {
namespace {

constexpr double kT0 = 1800000000.0;

class TimedActionTest : public ProgressTest {
 protected:
  // The record is loaded first because the stamps are kept in it. The clock is then tied to the
  // game's unscaled time: it reads kT0 now and moves on as frames run.
  TimedActionTest() {
    data = LoadedGameData();
    TimeActions::SetClockStart(kT0, engine.clock().unscaledTime());
  }
  // The clock start is static and would otherwise carry over into the next test.
  ~TimedActionTest() override { TimeActions::ClearClockStart(); }
  /// Moves the clock on by whole seconds without running the game.
  void Advance(double seconds) {
    // Starts the clock again from its present reading plus the given amount. Fractions and
    // negative amounts work too: 99.5 and -3600 are used below.
    TimeActions::SetClockStart(TimeActions::GetCurrentTime() + seconds, engine.clock().unscaledTime());
  }
  GameData* data = nullptr;
};

TEST_F(TimedActionTest, TheFixedClockRunsWithTheGameAndEveryReadingIsLater) {
  const double a = TimeActions::GetCurrentTime();
  const double b = TimeActions::GetCurrentTime();
  // Compared with a tolerance because each reading moves a little past the one before, even within
  // a frame.
  EXPECT_NEAR(a, kT0, 1e-3);
  EXPECT_GT(b, a) << "a stamp taken now must be in the past for the next reading";
  RunFor(2.0);
  EXPECT_NEAR(TimeActions::GetCurrentTime() - a, 2.0, 0.02);
}

TEST_F(TimedActionTest, StampsReadBackAsTheExactDoubleAndAMissingOneIsZero) {
  EXPECT_EQ(TimeActions::GetActionTime("gift"), 0);
  // The elapsed time of a missing stamp is 0, not the 1800000000 seconds that would result from
  // subtracting a stamp of 0 from the clock.
  EXPECT_EQ(TimeActions::GetActionDeltaTime("gift"), 0) << "a waiting component would show the full period";
  // The fraction has no exact binary form, so the stamp's text must carry enough digits to give
  // back the same double.
  TimeActions::SetActionTime("gift", 1799999999.0166667);
  EXPECT_EQ(TimeActions::GetActionTime("gift"), 1799999999.0166667);
  ASSERT_NE(data->GetAction("gift"), nullptr);
  // The record stores the name with "_time" added, while callers pass the bare name to GetAction
  // and UpdateAction.
  EXPECT_EQ(data->GetAction("gift")->key, "gift_time");
  data->UpdateAction("gift", "soon");
  EXPECT_EQ(TimeActions::GetActionTime("gift"), 0) << "a stamp that is no number counts as none";
}

TEST_F(TimedActionTest, AnActionWithoutAStampIsStampedWhenNotAvailableTheFirstTime) {
  EXPECT_FALSE(TimeActions::IsActionAvailable("offer", 100, false));
  ASSERT_NE(data->GetAction("offer"), nullptr) << "the call stamps it";
  // Read back from the store, not from the record in memory, to prove that the call itself saved.
  auto saved = ReadSaveText(Prefs::gameData());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->timeActions.size(), 1u) << "and saves";
  Advance(99.5);
  EXPECT_FALSE(TimeActions::IsActionAvailable("offer", 100, false)) << "99.5 s cut to 99";
  Advance(0.5);
  EXPECT_TRUE(TimeActions::IsActionAvailable("offer", 100, false));
  // The last argument decides what a missing stamp means: true makes the action available at once,
  // false starts the waiting period now.
  EXPECT_TRUE(TimeActions::IsActionAvailable("fresh", 100, true));
  EXPECT_EQ(data->GetAction("fresh"), nullptr) << "available the first time stamps nothing";
}

TEST_F(TimedActionTest, AClockMovedBackMakesTheActionWaitLonger) {
  TimeActions::SetActionTime("gift");
  Advance(-3600);
  // The elapsed time is about -3600, so with a period of 10 the action stays shut until the clock
  // has gained 3610 seconds.
  EXPECT_LT(TimeActions::GetActionDeltaTime("gift"), 0);
  EXPECT_FALSE(TimeActions::IsActionAvailable("gift", 10, true));
}

TEST(SensibleTime, OnlyFiniteTimesFrom1970ToYear9999) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Both ends are included: 0 is accepted and so is the last second of the year 9999, while one
  // second more is refused.
  struct Case {
    double t;
    bool sensible;
  } cases[] = {{0, true},      {kT0, true},    {253402300799.0, true}, {253402300800.0, false},
               {-1, false},    {nan, false},   {inf, false},           {-inf, false},
               {1e20, false},  {1e300, false}, {-1e300, false}};
  for (auto c : cases) EXPECT_EQ(IsSensibleTime(c.t), c.sensible) << c.t;
}

TEST(SensibleTime, WholeSecondsAreCutTowardZeroAndHeldInRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Casting a double that doesn't fit into an integer is undefined in C++, so the value has to be
  // held in range before it is cut. NaN compares false with everything and needs its own answer,
  // which is 0.
  struct Case {
    double seconds;
    long long expected;
  } cases[] = {{86399.9, 86399}, {-0.5, 0},        {-1e300, 0}, {1e300, 100000},
               {nan, 0},         {100000, 100000}, {99999.99, 99999}};
  for (auto c : cases) EXPECT_EQ(WholeSecondsWithin(c.seconds, 0, 100000), c.expected) << c.seconds;
}

TEST_F(TimedActionTest, AStampThatIsNoSensibleTimeCountsAsNeverAndIsWrittenOverByTheNext) {
  // Several of these are texts that a number parser accepts, so parsing alone isn't enough and the
  // result must also lie in the sensible range.
  for (const char* stamp : {"nan", "inf", "-inf", "1e300", "-1e300", "1e20", "-5"}) {
    SCOPED_TRACE(stamp);
    data->UpdateAction("gift", stamp);
    EXPECT_EQ(TimeActions::GetActionTime("gift"), 0);
    EXPECT_EQ(TimeActions::GetActionDeltaTime("gift"), 0);
    // Has to come before the next check: with true nothing is stamped, with false the current time
    // is written and the stamp is no longer missing.
    EXPECT_TRUE(TimeActions::IsActionAvailable("gift", 86400, true)) << "as if never run";
    EXPECT_FALSE(TimeActions::IsActionAvailable("gift", 86400, false)) << "stamped now, as if never run";
    EXPECT_NEAR(TimeActions::GetActionTime("gift"), kT0, 1) << "the stamp is written over";
    EXPECT_FALSE(TimeActions::IsActionAvailable("gift", 86400, true)) << "and waits its period";
  }
}

TEST_F(TimedActionTest, NoClockReadingOverflowsTheElapsedSeconds) {
  TimeActions::SetActionTime("gift", kT0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The stamp is a good one and only the clock is absurd. A far future reading counts as a long
  // time elapsed, a far past one or NaN as none, and exactly 100 seconds are enough.
  struct Case {
    double now;
    bool available;
  } cases[] = {{nan, false}, {inf, true}, {-inf, false}, {1e300, true}, {-1e300, false}, {kT0 + 100, true}};
  for (auto c : cases) {
    TimeActions::SetClockStart(c.now, engine.clock().unscaledTime());
    EXPECT_EQ(TimeActions::IsActionAvailable("gift", 100, true), c.available) << c.now;
  }
}

// The first run, one second after the first frame: the stamp is put where the action becomes
// available inTimeSeconds later, and the base check stamps an available action and tells content.
struct FirstRunCase {
  const char* name;
  int inTimeSeconds;
  // Seconds the clock is moved after the first run. Used, like the flag below, only when
  // inTimeSeconds is above 0; otherwise the first run itself must reach the action.
  double waitAfterFirstRun;
  bool reached;
};

class RepeatingFirstRun : public TimedActionTest, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(RepeatingFirstRun, ReachesTheActionAfterItsDelay) {
  const FirstRunCase& c = GetParam();
  // The fields are set in the callback, so they are in place before a frame runs the component.
  auto* action = Spawn("Offer")->AddComponent<RepeatingAction>([&](RepeatingAction& a) {
    a.actionName = "offer";
    a.repeatRateSeconds = 600;
    a.inTimeSeconds = c.inTimeSeconds;
  });
  int reached = 0;
  action->onActionReached.AddListener([&] { ++reached; });
  Frame();
  // Stops just short of one second; the 0.2 added below carries the run past it.
  RunFor(0.9);
  EXPECT_EQ(data->GetAction("offer"), nullptr) << "nothing before the first second";
  RunFor(0.2);
  // With a delay of 60 the stamp lies 600 - 60 = 540 seconds in the past, so the period of 600 is
  // full a minute later.
  ASSERT_NE(data->GetAction("offer"), nullptr);
  EXPECT_EQ(reached, c.inTimeSeconds == 0 ? 1 : 0);
  if (c.inTimeSeconds > 0) {
    // A wait of 59 gives about 599 seconds, which is still too few; 60.5 gives just over 600.
    Advance(c.waitAfterFirstRun);
    action->UpdateAction();  // the check a newly made component does
    EXPECT_EQ(reached, c.reached ? 1 : 0);
  }
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatingFirstRun,
    ::testing::Values(FirstRunCase{"AtOnce", 0, 0, true},
                      FirstRunCase{"SixtySecondsLaterNotBefore", 60, 59, false},
                      FirstRunCase{"SixtySecondsLater", 60, 60.5, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(TimedActionTest, AStampedActionIsLeftAsItWasByTheFirstRun) {
  TimeActions::SetActionTime("offer", kT0 - 10);
  auto* action = Spawn("Offer")->AddComponent<RepeatingAction>([](RepeatingAction& a) {
    a.actionName = "offer";
    a.repeatRateSeconds = 600;
  });
  int reached = 0;
  action->onActionReached.AddListener([&] { ++reached; });
  // Long enough to include the first run at one second. The stamp is then about 11 seconds old,
  // far from the period of 600, so the action isn't reached and the stamp isn't moved.
  RunFor(1.2);
  EXPECT_EQ(reached, 0);
  EXPECT_EQ(TimeActions::GetActionTime("offer"), kT0 - 10);
}

// --- the skin entries ---

class SkinEntriesTest : public ProgressTest {};

TEST_F(SkinEntriesTest, AFreshRecordGetsOneEntryPerSkinWithOnlyTheFirstOwnedAndARerunChangesNothing) {
  GameData* data = LoadedGameData();
  // LoadedGameData fills the record but doesn't raise this flag, and the shop makes no entries
  // without it.
  data->isDataReady = true;
  // Only the number of skins matters here, so three default ones will do.
  auto* shop = Spawn("SkinShop")->AddComponent<SkinShop>([](SkinShop& s) { s.skins.resize(3); });
  Frame();
  ASSERT_EQ(data->prefData.skinData.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SkinShop::IsOwned(i), i == 0) << i;
  auto saved = ReadSaveText(Prefs::gameData());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->skinData.size(), 3u);
  // Owning a skin that starts locked shows whether the second pass would take it away.
  GameData::UpdateItemPref(data->prefData.skinData, "2", true);
  shop->MakeEntries();
  EXPECT_EQ(data->prefData.skinData.size(), 3u);
  EXPECT_TRUE(SkinShop::IsOwned(2)) << "an owned skin stays owned";
}

TEST_F(SkinEntriesTest, TheEntriesWaitForTheStartUpLoad) {
  GameData* data = MakeGameData();
  Spawn("SkinShop")->AddComponent<SkinShop>([](SkinShop& s) { s.skins.resize(2); });
  Frames(3);
  EXPECT_TRUE(data->prefData.skinData.empty());
  data->LoadData({});
  // Raised after the load, as in the start-up; the shop then makes its entries within the next
  // frames.
  data->isDataReady = true;
  Frames(2);
  EXPECT_EQ(data->prefData.skinData.size(), 2u);
}

TEST_F(SkinEntriesTest, TheShippedCatalogueHasThreeArchersWithPictures) {
  LoadSceneJson(R"({"name": "S", "objects": [{"name": "Shop", "components": [
    {"type": "SkinShop", "skins": "config/skins.json"}]}]})");
  SkinShop* loaded = FindObjectOfType<SkinShop>();
  ASSERT_NE(loaded, nullptr);
  // A lower bound, so skins can be added to the catalogue without touching this test.
  ASSERT_GE(loaded->skins.size(), 3u);
  EXPECT_EQ(loaded->skins[0].price, 0);
  for (const SkinItem& s : loaded->skins) {
    EXPECT_TRUE(s.lockedHud);
    EXPECT_TRUE(s.unlockedHud);
  }
}

}  // namespace
}  // namespace vellaby::test
