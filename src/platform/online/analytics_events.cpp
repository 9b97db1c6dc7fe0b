/*
 * Keeps, for each engine, the analytics receiver in use and the reports that were only logged. The
 * base class methods are that logging receiver, and they write to the engine's slot rather than to
 * the object, so a client that calls them while switched off adds to the same lists that Unsent
 * and UnsentAdRevenue return.
 */
#include "platform/online/analytics_events.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

// Per engine, so a test's engine never sees another's client.
struct AnalyticsSlot : EngineSystem {
  explicit AnalyticsSlot(Engine&) {}
  AnalyticsEvents logOnly;
  AnalyticsEvents* installed = nullptr;
  std::vector<std::string> unsent;
  std::vector<AdRevenueRecord> unsentRevenue;
};

}  // namespace

void AnalyticsEvents::TrackEvent(const std::string& token) {
  Log::Info("analytics: event {} (no analytics client: not sent)", token);
  Engine::Current().Service<AnalyticsSlot>().unsent.push_back(token);
}

void AnalyticsEvents::TrackAdRevenue(const AdRevenueRecord& record) {
  Log::Info("analytics: ad revenue {} {} from {} for {} (no analytics client: not sent)", record.revenue,
            record.currency, record.source, record.adUnit);
  Engine::Current().Service<AnalyticsSlot>().unsentRevenue.push_back(record);
}

void AnalyticsEvents::SetPushToken(const std::string&) {
  // The token itself stays out of the log: it addresses this player's device.
  Log::Info("analytics: push token received (no analytics client: not sent)");
}

AnalyticsEvents& AnalyticsEvents::Current() {
  auto& slot = Engine::Current().Service<AnalyticsSlot>();
  // The slot is read on each call, so an Install takes effect at the next Current().
  return slot.installed ? *slot.installed : slot.logOnly;
}

std::vector<std::string> AnalyticsEvents::Unsent() {
  // Returns a copy, so later reports do not change what the caller holds.
  return Engine::Current().Service<AnalyticsSlot>().unsent;
}

std::vector<AdRevenueRecord> AnalyticsEvents::UnsentAdRevenue() {
  return Engine::Current().Service<AnalyticsSlot>().unsentRevenue;
}

void AnalyticsEvents::Install(AnalyticsEvents* events) {
  Engine::Current().Service<AnalyticsSlot>().installed = events;
}

}  // namespace vellaby
