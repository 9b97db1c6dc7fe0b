#include "progress/time_actions.h"

#include <charconv>
#include <cmath>
#include <chrono>
#include <ctime>

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/log.h"
#include "progress/game_data.h"

namespace vellaby {

bool IsSensibleTime(double seconds) {
  return std::isfinite(seconds) && seconds >= 0 && seconds < kLastSensibleTime;
}

long long WholeSecondsWithin(double seconds, long long least, long long most) {
  if (std::isnan(seconds)) return least;
  const double cut = std::trunc(seconds);
  // Compared as doubles: converting a double beyond the range of long long is undefined.
  if (cut <= static_cast<double>(least)) return least;
  if (cut >= static_cast<double>(most)) return most;
  return static_cast<long long>(cut);
}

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

std::optional<double> TimeActions::ReadStamp(const std::string& name) {
  const TimeActionPref* pref = GameData::Ins()->GetAction(name);
  if (!pref) return std::nullopt;
  double v = 0;
  const std::string& s = pref->value;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) {
    Log::Warning("timed action {}: the stamp '{}' is not a number; taken as none", name, s);
    return std::nullopt;
  }
  if (!IsSensibleTime(v)) {
    Log::Warning("timed action {}: the stamp '{}' is not a sensible time; taken as none", name, s);
    return std::nullopt;
  }
  return v;
}

double TimeActions::GetActionTime(const std::string& name) { return ReadStamp(name).value_or(0); }

double TimeActions::GetActionDeltaTime(const std::string& name) {
  const double stamp = GetActionTime(name);
  return stamp == 0 ? 0 : GetCurrentTime() - stamp;
}

bool TimeActions::IsActionAvailable(const std::string& name, int time, bool availableFirstTime) {
  // A stamp that does not read as a time counts as none, and the next stamp writes over it.
  if (const std::optional<double> stamp = ReadStamp(name)) {
    // Cut toward zero, as whole seconds; compared as doubles, so that no clock reading can
    // overflow the count (a reading that is not a number makes nothing available).
    const double elapsed = std::trunc(GetCurrentTime() - *stamp);
    return elapsed >= static_cast<double>(time);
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
