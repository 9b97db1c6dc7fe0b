#include "progress/time_actions.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/log.h"
#include "progress/game_data.h"

namespace vellaby {

std::optional<double> TimeActions::ClockStart() { return CurrentSlot<FixedLocalClock>().start; }

double TimeActions::GetCurrentTime() {
  if (FixedLocalClock& fixed = CurrentSlot<FixedLocalClock>(); fixed.start) {
    // A real clock moves on between two readings, so the next reading sees a stamp taken now in
    // the past (a gift opened now counts down from 86399, not from a whole day). The fixed clock
    // does the same, one microsecond a reading, and stays exact from run to run.
    fixed.readings += 1;
    return *fixed.start + (Engine::Current().clock().unscaledTime() - fixed.anchor) + fixed.readings * 1e-6;
  }
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  const double utc = duration<double>(now.time_since_epoch()).count();
  return utc + static_cast<double>(local.tm_gmtoff);
}

void TimeActions::SetClockStart(double seconds, double atUnscaledTime) {
  CurrentSlot<FixedLocalClock>() = {seconds, atUnscaledTime, 0};
}

void TimeActions::ClearClockStart() { CurrentSlot<FixedLocalClock>().start.reset(); }

std::string TimeActions::StampText(double time) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, time);
  return ec == std::errc() ? std::string(buf, end) : std::to_string(time);
}

double TimeActions::GetActionTime(const std::string& name) {
  const TimeActionPref* pref = GameData::Ins()->GetAction(name);
  if (!pref) return 0;
  double v = 0;
  const std::string& s = pref->value;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) {
    Log::Warning("timed action {}: the stamp '{}' is not a number; taken as none", name, s);
    return 0;
  }
  return v;
}

double TimeActions::GetActionDeltaTime(const std::string& name) {
  const double stamp = GetActionTime(name);
  return stamp == 0 ? 0 : GetCurrentTime() - stamp;
}

bool TimeActions::IsActionAvailable(const std::string& name, int time, bool availableFirstTime) {
  if (GameData::Ins()->GetAction(name)) {
    const double elapsed = GetCurrentTime() - GetActionTime(name);
    return static_cast<long long>(elapsed) >= time;  // cut toward zero, as whole seconds
  }
  if (availableFirstTime) return true;
  SetActionTime(name);
  return false;
}

void TimeActions::SetActionTime(const std::string& name) { SetActionTime(name, GetCurrentTime()); }

void TimeActions::SetActionTime(const std::string& name, double time) {
  GameData* data = GameData::Ins();
  data->UpdateAction(name, StampText(time));
  data->SaveData();
}

}  // namespace vellaby
