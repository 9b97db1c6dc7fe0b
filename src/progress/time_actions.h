#pragma once
// TimeActions: the local clock the timed rewards are measured on, and the stamps of timed
// actions in the save record ("<name>_time", a double of local-clock seconds since 1970).
// SceneUtils offers the same helpers to the screens under the game's names.
//
// The clock is the device's local time (not universal time), read without any correction: a
// clock moved back makes actions wait longer. Scripts and tests fix it with SetClockStart.

#include <optional>
#include <string>

namespace vellaby {

/// Whether `seconds` (since 1970 on the local clock) can be a time a game was played at: a
/// finite number from 0 up to the end of year 9999. A stamp that is not is read as no stamp.
bool IsSensibleTime(double seconds);

/// The last moment IsSensibleTime accepts: 10000-01-01 00:00, in seconds since 1970.
inline constexpr double kLastSensibleTime = 253402300800.0;

/// `seconds` cut to a whole number toward zero and held within [least, most]; a value that is
/// not a number gives `least`. For turning clock arithmetic into counts without overflow.
long long WholeSecondsWithin(double seconds, long long least, long long most);

class TimeActions {
 public:
  /// Seconds from 1970-01-01 00:00 to now, both on the local clock, with the fraction.
  static double GetCurrentTime();
  /// From now on the clock reads `seconds` when the engine's real-time clock reads
  /// `atUnscaledTime`, and runs on with that clock (so a headless run is exact); each reading
  /// adds a microsecond, as a real clock moves on between two readings.
  static void SetClockStart(double seconds, double atUnscaledTime);
  /// Back to the device's clock.
  static void ClearClockStart();
  static std::optional<double> ClockStart();

  /// The stamp of `name`, or 0 when there is none (or it does not read as a sensible time:
  /// not a number, infinite, before 1970 or past year 9999).
  static double GetActionTime(const std::string& name);
  /// 0 without a stamp; otherwise now minus the stamp.
  static double GetActionDeltaTime(const std::string& name);
  /// With a stamp: whether the whole seconds since it (cut toward zero) reach `time`. Without
  /// (or with one that is not a sensible time, which counts as never run): `availableFirstTime`,
  /// and when that is false the action is stamped now (and saved).
  static bool IsActionAvailable(const std::string& name, int time, bool availableFirstTime);
  /// Stamps `name` with the current time and saves the record.
  static void SetActionTime(const std::string& name);
  static void SetActionTime(const std::string& name, double time);

  /// The text a stamp is stored as: the shortest decimal that reads back as the same double.
  static std::string StampText(double time);

 private:
  /// The stamp of `name`; nothing when there is none or it is not a sensible time.
  static std::optional<double> ReadStamp(const std::string& name);
};

/// A fixed clock of one engine (SetClockStart): the local time it read at `anchor` seconds of
/// the engine's real-time clock, and how many readings it has given since.
struct FixedLocalClock {
  std::optional<double> start;
  double anchor = 0;
  long long readings = 0;
};

}  // namespace vellaby
