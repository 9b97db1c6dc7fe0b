#include "platform/online/analytics_events.h"

#include "platform/core/engine_slot.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

// What the log-only stand-in was given, per engine, so a test's engine never sees another's.
struct UnsentRecords {
  std::vector<std::string> events;
  std::vector<AdRevenueRecord> revenue;
};

}  // namespace

void AnalyticsEvents::TrackEvent(const std::string& token) {
  Log::Info("analytics: event {} (no analytics client: not sent)", token);
  CurrentSlot<UnsentRecords>().events.push_back(token);
}

void AnalyticsEvents::TrackAdRevenue(const AdRevenueRecord& record) {
  Log::Info("analytics: ad revenue {} {} from {} for {} (no analytics client: not sent)", record.revenue,
            record.currency, record.source, record.adUnit);
  CurrentSlot<UnsentRecords>().revenue.push_back(record);
}

void AnalyticsEvents::SetPushToken(const std::string&) {
  // The token itself stays out of the log: it addresses this player's device.
  Log::Info("analytics: push token received (no analytics client: not sent)");
}

AnalyticsEvents& AnalyticsEvents::Current() { return CurrentProvider<AnalyticsEvents>(); }

std::vector<std::string> AnalyticsEvents::Unsent() {
  return CurrentSlot<UnsentRecords>().events;
}

std::vector<AdRevenueRecord> AnalyticsEvents::UnsentAdRevenue() {
  return CurrentSlot<UnsentRecords>().revenue;
}

void AnalyticsEvents::Install(AnalyticsEvents* events) { InstallProvider<AnalyticsEvents>(events); }

}  // namespace vellaby
