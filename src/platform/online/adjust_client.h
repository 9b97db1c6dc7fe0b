#pragma once
// AdjustClient: the analytics client of the game, speaking the analytics service's
// server-to-server interface: one form POST per event (/event), per ad revenue record
// (/ad_revenue) and per push token (/session, which carries it). Requests go through the shared
// HTTP client, off the frame thread; a call returns at once, a failure is only logged, and
// nothing is sent again. With no app token configured (the default) nothing is sent at all and
// every report goes to the log as the stand-in's would.
//
// A desktop has no advertising id, so the device is named by a random id made on the first run
// and kept in the preference store (the web id the service accepts from clients without one).

#include <string>

#include "platform/core/fields.h"
#include "platform/online/analytics_events.h"
#include "platform/online/http_client.h"

namespace vellaby {

class PrefStore;

struct AdjustSettings {
  /// The app's token at the service; empty turns the client off.
  std::string appToken;
  /// Scheme and host of the service, without a trailing slash; tests point it at 127.0.0.1.
  std::string endpoint = "https://s2s.adjust.com";
  /// "production" or "sandbox".
  std::string environment = "production";

  void Describe(Fields& f) {
    f("appToken", appToken);
    f("endpoint", endpoint);
    f("environment", environment);
  }
  /// Reads `path` (a JSON object of the fields above); a mistake throws ContentError.
  static AdjustSettings FromJson(const Json& node, const std::string& path);
};

class AdjustClient : public AnalyticsEvents {
 public:
  /// `http` must outlive this client; `deviceId` names this installation.
  AdjustClient(HttpClient& http, AdjustSettings settings, std::string deviceId);

  bool enabled() const { return !settings_.appToken.empty(); }
  void TrackEvent(const std::string& token) override;
  void TrackAdRevenue(const AdRevenueRecord& record) override;
  void SetPushToken(const std::string& token) override;

  /// The installation's id from `prefs`, made and stored on first use.
  static std::string DeviceId(PrefStore& prefs);
  static constexpr const char* kDeviceIdKey = "adjust_web_uuid";

 private:
  void Post(const std::string& path, const std::string& what,
            std::vector<std::pair<std::string, std::string>> fields);

  HttpClient& http_;
  AdjustSettings settings_;
  std::string deviceId_;
  RequestOwner owner_;
};

}  // namespace vellaby
