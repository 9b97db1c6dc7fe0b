#pragma once
// TimerText: a label that shows a clock. Counting down, it shows each whole second for one
// second of game time and raises OnCountDownComplete one second after showing 0 (a value with
// a fraction never meets 0 exactly and runs on below it); counting up, it runs until stopped.
//
// The text shows the time span's components that the switches select, two digits each:
//   hour+minute+second "01:02:05"   hour+minute "01:02"   hour alone "05" (the seconds)
//   minute(+second) "02:05"          neither "05"
// The hours are those of the day (0..23): 90000 s reads 01:00:00.

#include <functional>
#include <string>

#include "platform/ui/text.h"

namespace vellaby {

class TimerText : public Text {
  VELLABY_COMPONENT(TimerText)
 public:
  Color normal = Color::White();
  Color timeOut{1, 0.3f, 0.25f, 1};
  bool countUp = true;
  bool runOnStart = false;
  float timeValue = 0;
  float curTime_ = 0;
  int timeOutNotice = 5;
  bool showHour = false;
  bool showMinute = true;
  bool showSecond = true;
  std::function<void()> OnCountDownComplete;
  std::function<void()> OnCounting;
  bool isRunning = false;

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;

  void Run();
  /// Stops counting without the completion call.
  void Stop();
  void Resume();
  /// The value, at least 0, shown at once.
  void SetTime(float value);
  /// The value, shown at the next step.
  void UpdateTime(float value) { timeValue = value; }
  void AddTime(int value);
  /// A smooth copy of the value, lowered every frame while running.
  float CurTime() const { return curTime_; }

  /// What the clock shows for `seconds` with these switches.
  static std::string FormatTime(double seconds, bool showHour, bool showMinute, bool showSecond);
  void RefreshText();

 private:
  Routine UpdateTimer();
  RoutineId updateTimer_ = 0;
};

}  // namespace vellaby
