/*
 * Runs the clock as a routine that shows timeValue, waits a second and steps it by one, until a
 * countdown finds 0 or Stop ends it. updateTimer_ holds that routine's id, and isRunning keeps Run
 * from starting a second one. Update lowers curTime_ apart from this, for a value that moves
 * smoothly between the steps.
 */
#include "screens/timer_text.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/core/engine.h"

namespace vellaby {
namespace {

std::string D2(long long v) {
  // The sign is written apart because a width of two would count it: -5 gives -05, not -5.
  return v < 0 ? fmt::format("-{:02d}", -v) : fmt::format("{:02d}", v);
}

}  // namespace

void TimerText::Describe(Fields& f) {
  Text::Describe(f);
  f("normal", normal);
  f("timeOut", timeOut);
  f("countUp", countUp);
  f("runOnStart", runOnStart);
  f("timeValue", timeValue);
  f("timeOutNotice", timeOutNotice);
  f("showHour", showHour);
  f("showMinute", showMinute);
  f("showSecond", showSecond);
}

std::string TimerText::FormatTime(double seconds, bool hour, bool minute, bool second) {
  // The components of a time span: whole seconds cut toward zero, each part keeping the sign.
  const long long total = static_cast<long long>(std::trunc(seconds));
  // 3725 s gives 1, 62 % 60 = 2 and 5; -65.9 s is cut to -65 and gives minute -1 and second -5.
  const long long h = (total / 3600) % 24, m = (total / 60) % 60, s = total % 60;
  if (hour && minute && second) return D2(h) + ":" + D2(m) + ":" + D2(s);
  if (hour && minute) return D2(h) + ":" + D2(m);
  if (hour) return D2(s);
  if (minute) return D2(m) + ":" + D2(s);
  return D2(s);
}

void TimerText::RefreshText() {
  SetText(FormatTime(timeValue, showHour, showMinute, showSecond));
  SetColor(timeValue <= static_cast<float>(timeOutNotice) ? timeOut : normal);
}

void TimerText::Start() {
  RefreshText();
  if (runOnStart) Run();
}

void TimerText::Update() {
  if (isRunning) curTime_ -= Time::deltaTime();
}

void TimerText::Run() {
  if (isRunning) return;
  isRunning = true;
  updateTimer_ = StartRoutine(UpdateTimer());
}

Routine TimerText::UpdateTimer() {
  // Counting down from 2, the loop shows 2, 1 and 0 for a second each, so completion comes after
  // three seconds and OnCounting runs twice.
  while (isRunning) {
    RefreshText();
    co_await WaitSeconds(1.0f);
    if (countUp) {
      timeValue += 1;
    } else if (timeValue == 0) {
      isRunning = false;
    } else {
      if (OnCounting) OnCounting();
      timeValue -= 1;
    }
  }
  updateTimer_ = 0;  // ending here: Stop must not stop this routine from inside itself
  Stop();
  if (OnCountDownComplete) OnCountDownComplete();
}

void TimerText::Stop() {
  isRunning = false;
  // Removing the routine here, while it waits, is what keeps its completion call from running.
  if (updateTimer_ != 0) {
    curTime_ = timeValue;
    StopRoutine(updateTimer_);
    updateTimer_ = 0;
  }
}

void TimerText::Resume() {
  isRunning = true;
  updateTimer_ = StartRoutine(UpdateTimer());
}

void TimerText::SetTime(float value) {
  timeValue = curTime_ = std::max(value, 0.0f);
  RefreshText();
}

void TimerText::AddTime(int value) {
  timeValue += static_cast<float>(value);
  RefreshText();
}

}  // namespace vellaby
