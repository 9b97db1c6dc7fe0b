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
};

}  // namespace

void AnalyticsEvents::TrackEvent(const std::string& token) {
  Log::Info("analytics: event {} (no analytics client: not sent)", token);
  Engine::Current().Service<AnalyticsSlot>().unsent.push_back(token);
}

AnalyticsEvents& AnalyticsEvents::Current() {
  auto& slot = Engine::Current().Service<AnalyticsSlot>();
  return slot.installed ? *slot.installed : slot.logOnly;
}

std::vector<std::string> AnalyticsEvents::Unsent() {
  return Engine::Current().Service<AnalyticsSlot>().unsent;
}

void AnalyticsEvents::Install(AnalyticsEvents* events) {
  Engine::Current().Service<AnalyticsSlot>().installed = events;
}

}  // namespace vellaby
