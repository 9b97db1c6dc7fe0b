#pragma once
// AnalyticsEvents: where the game reports the few player actions the analytics service counts
// (an event is its token alone: no revenue, no parameters), the revenue of ads it shows, and
// the push-messaging token. Until an analytics client installs itself, the engine holds one that
// only writes each report to the log, so nothing leaves the machine and a run can still be read
// for what it would have sent.

#include <string>
#include <vector>

namespace vellaby {

/// One ad impression's revenue, as the analytics service records it.
struct AdRevenueRecord {
  /// Names the ad mediation service the revenue came through.
  std::string source;
  double revenue = 0;
  /// ISO 4217, "USD".
  std::string currency;
  std::string adUnit;
  bool operator==(const AdRevenueRecord&) const = default;
};

class AnalyticsEvents {
 public:
  virtual ~AnalyticsEvents() = default;
  /// Reports one event by its token; returns at once, the outcome is not observed. The
  /// stand-in logs it and keeps it for the state dump.
  virtual void TrackEvent(const std::string& token);
  /// Reports one impression's revenue; returns at once. The stand-in logs and keeps it.
  virtual void TrackAdRevenue(const AdRevenueRecord& record);
  /// Hands over the push-messaging token; returns at once. The stand-in only logs that it came.
  virtual void SetPushToken(const std::string& token);

  /// The events service in use on the current engine.
  static AnalyticsEvents& Current();
  /// Installs `events` (not owned; it must outlive its use) on the current engine; null goes
  /// back to the one that only logs.
  static void Install(AnalyticsEvents* events);
  /// The tokens the stand-in was given on the current engine, oldest first.
  static std::vector<std::string> Unsent();
  /// The revenue records the stand-in was given on the current engine, oldest first.
  static std::vector<AdRevenueRecord> UnsentAdRevenue();
};

}  // namespace vellaby
