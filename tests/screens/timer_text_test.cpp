// The clock text: its formats by switch, a countdown from 3, and one that never meets 0.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/game_object.h"
#include "screens/timer_text.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Tests the clock text in two parts: the static formatter with plain numbers, and the running
// countdown on a spawned component. The countdown moves timeValue by whole seconds, while CurTime
// is a smooth copy that changes every frame. Tests attach their callbacks before Run and then play
// a little more than a whole number of seconds where a tick must surely have passed.
struct FormatCase {
  double seconds;
  bool hour, minute, second;
  const char* text;
};

class TimerTextFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TimerTextFormat, ShowsTheSelectedPartsOfTheTimeSpan) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(TimerText::FormatTime(c.seconds, c.hour, c.minute, c.second), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimerTextFormat,
                         ::testing::Values(FormatCase{3725, true, true, true, "01:02:05"},
                                           FormatCase{3725, false, true, true, "02:05"},
                                           FormatCase{90000, true, true, true, "01:00:00"},
                                           FormatCase{86399, true, true, true, "23:59:59"},
                                           FormatCase{3725, true, true, false, "01:02"},
                                           FormatCase{3725, true, false, true, "05"},
                                           FormatCase{3725, false, false, false, "05"},
                                           FormatCase{7.9, false, true, true, "00:07"},
                                           FormatCase{-0.5, false, true, true, "00:00"},
                                           FormatCase{-1.5, false, true, true, "00:-01"}));

class TimerTextTest : public HeadlessTest {
 protected:
  // With minutes off the text is the seconds alone, such as "03". The frame lets the component
  // start up before a test calls Run or SetTime.
  TimerText* Make(float value) {
    auto* t = Spawn("Clock")->AddComponent<TimerText>([value](TimerText& tt) {
      tt.countUp = false;
      tt.showMinute = false;
      tt.timeValue = value;
      tt.normal = Color{1, 1, 1, 1};
      tt.timeOut = Color{1, 0, 0, 1};
    });
    Frame();
    return t;
  }
};

TEST_F(TimerTextTest, ACountdownFromThreeCountsThreeTimesShowsEachValueASecondAndCompletesOnce) {
  TimerText* t = Make(3);
  int counting = 0, complete = 0;
  t->OnCounting = [&] { ++counting; };
  t->OnCountDownComplete = [&] { ++complete; };
  t->Run();
  // The first entry is read right after Run, before any time passes, so the starting value is
  // shown for a full second.
  std::vector<std::string> shown{t->text()};
  for (int s = 0; s < 4; ++s) {
    RunFor(1.0);
    shown.push_back(t->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"03", "02", "01", "00", "00"}));
  // The three ticks are 3 to 2, 2 to 1 and 1 to 0; the last of them also completes the count and
  // stops it, which is why the fifth text repeats "00".
  EXPECT_EQ(counting, 3);
  EXPECT_EQ(complete, 1);
  EXPECT_FALSE(t->isRunning);
  EXPECT_EQ(t->color(), (Color{1, 0, 0, 1})) << "at or below timeOutNotice (5)";
  RunFor(2.0);
  EXPECT_EQ(complete, 1);
}

// The notice value itself already counts as late: 6 keeps the normal colour, 5 takes the other.
TEST_F(TimerTextTest, TheTimeOutColourStartsAtTheNotice) {
  TimerText* t = Make(0);
  t->SetTime(6);
  EXPECT_EQ(t->color(), (Color{1, 1, 1, 1}));
  t->SetTime(5);
  EXPECT_EQ(t->color(), (Color{1, 0, 0, 1}));
  t->SetTime(-3);
  EXPECT_EQ(t->timeValue, 0) << "SetTime keeps the value from 0";
}

// Completion needs the value to be exactly 0. From 2.5 the ticks give 1.5, 0.5, -0.5, -1.5 and
// -2.5, so it is stepped over and the count goes on below zero.
TEST_F(TimerTextTest, ACountdownFromTwoAndAHalfNeverMeetsZeroAndRunsOn) {
  TimerText* t = Make(2.5f);
  int complete = 0;
  t->OnCountDownComplete = [&] { ++complete; };
  t->Run();
  RunFor(5.2);
  EXPECT_TRUE(t->isRunning);
  EXPECT_EQ(complete, 0);
  EXPECT_FLOAT_EQ(t->timeValue, -2.5f);
  EXPECT_LT(t->CurTime(), -2.5f) << "the smooth copy falls every frame";
}

TEST_F(TimerTextTest, StopEndsTheCountWithoutTheCompletionAndResumeGoesOn) {
  TimerText* t = Make(10);
  int complete = 0;
  t->OnCountDownComplete = [&] { ++complete; };
  t->Run();
  RunFor(2.1);
  t->Stop();
  // Stop brings the smooth copy back to the whole-second value, dropping the 0.1 s already run
  // into the next second.
  EXPECT_FLOAT_EQ(t->CurTime(), t->timeValue);
  RunFor(3.0);
  // Two ticks took 10 to 8, and the 3 s spent stopped take nothing off; one more second after
  // Resume gives 7.
  EXPECT_FLOAT_EQ(t->timeValue, 8);
  t->Resume();
  RunFor(1.05);
  EXPECT_FLOAT_EQ(t->timeValue, 7);
  EXPECT_EQ(complete, 0);
}

}  // namespace
}  // namespace vellaby::test
