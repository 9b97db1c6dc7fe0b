// The daily gift and the rate prompt on the real templates and the local clock the test sets.
#include <gtest/gtest.h>

#include <limits>

#include "economy_fixture.h"
#include "screens/daily_gift_controller.h"
#include "screens/locale.h"
#include "screens/out_of_coins_dialog.h"
#include "screens/popup_dialog.h"
#include "screens/timed_gift.h"
#include "screens/user_rate_controller.h"

namespace vellaby::test {
namespace {

// Runs a timed gift, a timed rate prompt and the out-of-coins dialog in a simulated economy, then
// checks balance, saved record, countdown and open dialog. The gift tests share one path: build
// the controller, run 1.1 s so that it has looked at the record, then call OpenGift, which pays
// and starts the countdown if the wait is over. Time moves only when a test runs frames or sets
// the clock, so the order of those calls decides what is available. The rate prompt takes the same
// timed action but opens a dialog from a listener.
class DailyGiftTest : public EconomyTest {
 protected:
  // The language is set through a static call and the message test changes it, so English is put
  // back before the texts are compared.
  DailyGiftTest() { Locale::SetCurrentLanguage("English"); }
  DailyGiftController* MakeGift(int inTime = 0) {
    GameObject* timer = Spawn("Timer");
    auto* text = Spawn("Clock", timer)->AddComponent<TimerText>([](TimerText& t) {
      t.countUp = false;
      t.showHour = true;
    });
    GameObject* icon = Spawn("Icon");
    return Spawn("Gift")->AddComponent<DailyGiftController>([&](DailyGiftController& g) {
      g.actionName = "daily_gift";
      g.repeatRateSeconds = 86400;
      g.inTimeSeconds = inTime;
      g.timer = timer;
      g.timerText = text;
      g.giftIcon = icon;
      g.medalBonus_ = 1500;
    });
  }
};

TEST_F(DailyGiftTest, AFreshRecordGetsTheGiftAtOnceAndThenCountsDownADayLessAFraction) {
  DailyGiftController* gift = MakeGift();
  RunFor(1.1);
  EXPECT_TRUE(gift->Pulsing()) << "available on the first run";
  EXPECT_FALSE(gift->timer->activeSelf());
  // A balance other than 0 shows that the bonus is added rather than assigned: 20 + 1500 = 1520.
  data->prefData.token = 20;
  gift->OpenGift();
  EXPECT_EQ(data->prefData.token, 1520);
  auto saved = Saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->token, 1520);
  auto* popup = Current<PopupDialog>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->message->text(), "x1,500 Coins");
  // The fraction of a second already gone takes the whole seconds from 86400 to 86399, which is 23
  // h, 59 min and 59 s.
  EXPECT_FLOAT_EQ(gift->timerText->timeValue, 86399);
  EXPECT_EQ(gift->timerText->text(), "23:59:59");
  EXPECT_TRUE(gift->timer->activeSelf());
  EXPECT_FALSE(gift->Pulsing());
  gift->OpenGift();
  EXPECT_EQ(data->prefData.token, 1520) << "not again within the day";
  // The two runs bracket the closing time: at 2.8 s the pop-up is still current, at 3.4 s it is
  // gone.
  RunFor(2.8);
  EXPECT_EQ(CurrentType(), "Reward");
  RunFor(0.6);
  EXPECT_EQ(CurrentType(), "none") << "the pop-up closes itself 3 s after it shows";
}

TEST_F(DailyGiftTest, AGiftWhoseStampIsNoTimeCanBeOpenedAndItsCoinsStopAtTheMaximum) {
  // The last three are finite doubles, yet even 1e20 is past a signed 64-bit integer (about
  // 9.2e18), so testing for nan and inf alone would not cover them.
  for (const char* stamp : {"nan", "inf", "1e300", "-1e300", "1e20"}) {
    SCOPED_TRACE(stamp);
    data->UpdateAction("daily_gift", stamp);
    DailyGiftController* gift = MakeGift();
    RunFor(1.1);
    EXPECT_TRUE(gift->Pulsing()) << "available, as if never opened";
    // Only 1000 coins fit below the maximum, so a bonus of 1500 would overshoot by 500 if it were
    // not capped.
    data->prefData.token = PrefData::kMaxToken - 1000;
    gift->OpenGift();
    EXPECT_EQ(data->prefData.token, PrefData::kMaxToken);
    EXPECT_FLOAT_EQ(gift->timerText->timeValue, 86399) << "the stamp was written over";
    // The old controller goes before the next stamp is tried, and 3.5 s outlasts the 3 s pop-up,
    // so the next round starts with no dialog open.
    Destroy(gift->gameObject());
    Settle();
    RunFor(3.5);
  }
}

TEST_F(DailyGiftTest, TheCountdownOfAClockGoneWrongStaysWithinWhatItCanShow) {
  DailyGiftController* gift = MakeGift();
  RunFor(1.1);
  gift->OpenGift();
  // NaN compares false with everything, so a clamp made of comparisons can let it through; the
  // countdown must fall back to one full period, 86400.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double now;
    // Seconds on the timer; 0 marks the case where the gift is available and the timer is hidden,
    // so no text is compared.
    float shown;
  } cases[] = {{nan, 86400}, {-1e300, TimedGift::kLongestCountdown}, {1e300, 0},
               {kT0 - 86400.0 * 365 * 10, TimedGift::kLongestCountdown}};
  for (auto c : cases) {
    // The new time is tied to the engine's present unscaled time, and UpdateAction is called
    // directly, so no frame passes between setting the clock and the check.
    TimeActions::SetClockStart(c.now, engine.clock().unscaledTime());
    gift->UpdateAction();
    if (c.shown == 0) {
      EXPECT_FALSE(gift->timer->activeSelf()) << c.now << ": available";
      continue;
    }
    EXPECT_FLOAT_EQ(gift->timerText->timeValue, c.shown) << c.now;
  }
}

TEST_F(DailyGiftTest, AFinishedCountdownHidesTheTimerButTheIconStaysStillUntilTheNextCheck) {
  DailyGiftController* gift = MakeGift();
  RunFor(1.1);
  gift->OpenGift();
  // The text keeps its own countdown, apart from the clock: it is cut to 1 s here while Advance
  // makes the stamp a day old. Running 2.1 s then ends the text before the controller has checked
  // again.
  gift->timerText->SetTime(1);  // the last second of the day
  Advance(86400);
  RunFor(2.1);
  EXPECT_FALSE(gift->timer->activeSelf());
  EXPECT_FALSE(gift->Pulsing());
  // OpenGift goes by the time elapsed, not by whether the icon pulses. The balance already holds
  // the first gift, so the second is measured from here.
  const int before = data->prefData.token;
  gift->OpenGift();
  EXPECT_EQ(data->prefData.token, before + 1500) << "it can be opened all the same";
}

// A start delay holds back even the first gift of a fresh record: OpenGift during the minute pays
// nothing and the balance stays 0.
TEST_F(DailyGiftTest, WithSixtySecondsToWaitTheGiftCountsDownTheMinuteFirst) {
  DailyGiftController* gift = MakeGift(60);
  RunFor(1.1);
  EXPECT_FALSE(gift->Pulsing());
  EXPECT_EQ(gift->timerText->text(), "00:00:59");
  gift->OpenGift();
  EXPECT_EQ(data->prefData.token, 0);
}

TEST_F(DailyGiftTest, TheRewardMessageGroupsTheThousandsAndNamesTheCoinsInTheTablesLanguage) {
  EXPECT_EQ(TimedGift::RewardMessage(80), "x80 Coins");
  EXPECT_EQ(TimedGift::RewardMessage(1234567), "x1,234,567 Coins");
  const std::pair<const char*, const char*> cases[] = {
      {"French", "x80 pièces"}, {"German", "x80 Münzen"}, {"Spanish", "x80 monedas"},
      {"Portuguese", "x80 moedas"}};
  for (const auto& [language, want] : cases) {
    Locale::SetCurrentLanguage(language);
    EXPECT_EQ(TimedGift::RewardMessage(80), want) << language;
  }
  // The word after the number takes the form the number asks for in the table's language.
  struct Counted {
    const char* language;
    int bonus;
    const char* want;
  } counted[] = {
      {"English", 1, "x1 Coin"},        {"Russian", 21, "x21 монета"},   {"Russian", 23, "x23 монеты"},
      {"Russian", 11, "x11 монет"},     {"Russian", 50, "x50 монет"},    {"Ukrainian", 34, "x34 монети"},
      {"Polish", 21, "x21 monet"},      {"Polish", 22, "x22 monety"},    {"Greek", 1, "x1 νόμισμα"},
      {"Greek", 40, "x40 νομίσματα"},   {"Turkish", 1, "x1 altın"},      {"Turkish", 80, "x80 altın"},
      {"Italian", 1, "x1 moneta"},      {"Dutch", 30, "x30 munten"},     {"French", 1, "x1 pièce"},
  };
  // Russian picks the form by the last digits: 21 takes the singular, 23 the form for few, 11 and
  // 50 the form for many. Polish gives 21 the form for many, so one rule cannot serve both.
  for (const Counted& c : counted) {
    Locale::SetCurrentLanguage(c.language);
    EXPECT_EQ(TimedGift::RewardMessage(c.bonus), c.want) << c.language << " " << c.bonus;
  }
}

// One row of the prompt test; `shows` is the dialog type expected to be current at the end, "none"
// if nothing is open.
struct RateCase {
  const char* name;
  int userRated;
  bool otherDialog;
  const char* shows;
};

class RatePrompt : public EconomyTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RatePrompt, ComesOnlyToAPlayerWhoHasNotRatedWithNoDialogOpen) {
  const RateCase& c = GetParam();
  data->prefData.userRated = c.userRated;
  // Opened before the prompt's time is reached, so the prompt finds it in place and must leave it
  // current.
  if (c.otherDialog) db->Show(DialogType::Message, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  auto* rate = Spawn("Rate")->AddComponent<UserRateController>([](UserRateController& r) {
    r.actionName = "rate_prompt";
    r.repeatRateSeconds = 3600;
  });
  rate->onActionReached.AddListener([rate] { rate->ShowRateDialog(); });
  RunFor(1.1);
  EXPECT_EQ(CurrentType(), c.shows);
  EXPECT_NE(data->GetAction("rate_prompt"), nullptr) << "the period starts either way";
}

// The row's name becomes the test's suffix, so it must be unique and hold only characters
// GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Cases, RatePrompt,
                         ::testing::Values(RateCase{"NotRated", 0, false, "RateGame"},
                                           RateCase{"Rated", 1, false, "none"},
                                           RateCase{"UnderAnotherDialog", 0, true, "Message"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(EconomyTest, TheOutOfCoinsDialogPausesTheGameWhileOpen) {
  db->Show(DialogType::OutOfResource, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  // The pause holds from the moment of Show, before the opening animation has run.
  EXPECT_EQ(engine.clock().timeScale(), 0);
  RunFor(0.6);  // its animation runs on real time
  ASSERT_TRUE(db->current->IsShowing());
  Current<OutOfCoinsDialog>()->GetFreeCoins();  // no ad controller here: nothing to show
  db->CloseCurrent();
  EXPECT_EQ(engine.clock().timeScale(), 1);
}

}  // namespace
}  // namespace vellaby::test
