/*
 * Builds the form posts for events, ad revenue and push tokens, and makes the id that names the
 * installation. The three public reports check enabled() first: without an app token they fall
 * back to the base class, otherwise they hand their own fields to Post, which adds the common ones
 * and sends.
 */
#include "platform/online/adjust_client.h"

#include <fmt/format.h>
#include <openssl/rand.h>

#include <array>
#include <random>

#include "platform/core/log.h"
#include "platform/storage/pref_store.h"

namespace vellaby {

AdjustSettings AdjustSettings::FromJson(const Json& node, const std::string& path) {
  if (!node.is_object()) throw ContentError(path + ": expected an object of analytics settings");
  AdjustSettings s;
  // Fields gets a copy to work on, so the caller's node stays untouched.
  Json copy = node;
  Fields f(Fields::Mode::Read, copy, nullptr, path);
  s.Describe(f);
  f.CheckUnknown();
  while (!s.endpoint.empty() && s.endpoint.back() == '/') s.endpoint.pop_back();
  return s;
}

AdjustClient::AdjustClient(HttpClient& http, AdjustSettings settings, std::string deviceId)
    : http_(http), settings_(std::move(settings)), deviceId_(std::move(deviceId)) {}

void AdjustClient::Post(const std::string& path, const std::string& what,
                        std::vector<std::pair<std::string, std::string>> fields) {
  HttpRequest request;
  request.method = "POST";
  // The paths begin with a slash and FromJson strips trailing ones from the endpoint, so an
  // endpoint configured with a final "/" still joins "/event" with a single slash.
  request.url = settings_.endpoint + path;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  fields.insert(fields.begin(), {{"s2s", "1"}, {"app_token", settings_.appToken}, {"web_uuid", deviceId_}});
  fields.emplace_back("environment", settings_.environment);
  request.body = HttpClient::FormEncode(fields);
  // The callback keeps its own copy of what, since Post may have returned before the reply
  // arrives.
  http_.Send(std::move(request), owner_, [what](const HttpResponse& response) {
    if (!response.ok()) Log::Warning("analytics: {} not recorded ({})", what, response.Problem());
  });
}

void AdjustClient::TrackEvent(const std::string& token) {
  if (!enabled()) return AnalyticsEvents::TrackEvent(token);
  Post("/event", "event " + token, {{"event_token", token}});
}

void AdjustClient::TrackAdRevenue(const AdRevenueRecord& record) {
  if (!enabled()) return AnalyticsEvents::TrackAdRevenue(record);
  // The plain {} format gives the shortest text that reads back as the same double, so 0.0125 is
  // sent as 0.0125 and small amounts are not rounded away.
  Post("/ad_revenue", "ad revenue",
       {{"source", record.source},
        {"revenue", fmt::format("{}", record.revenue)},
        {"currency", record.currency},
        {"ad_revenue_unit", record.adUnit}});
}

void AdjustClient::SetPushToken(const std::string& token) {
  if (!enabled()) return AnalyticsEvents::SetPushToken(token);
  Post("/session", "push token", {{"push_token", token}});
}

std::string AdjustClient::DeviceId(PrefStore& prefs) {
  std::string id = prefs.GetString(kDeviceIdKey);
  // A stored id is judged by length alone: 32 hex digits and 4 hyphens make 36. With any other
  // length, such as 0, a new id is made and overwrites it.
  if (id.size() == 36) return id;
  std::array<unsigned char, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
    // Without the system's random source the id need only be unlikely to repeat.
    std::random_device rd;
    for (auto& c : b) c = static_cast<unsigned char>(rd());
  }
  // Only the top four bits change: 0xab becomes 0x4b.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  // Only the top two bits change: 0xff becomes 0xbf. Together the two masks leave 122 of the 128
  // bits random.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  id = fmt::format("{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}",
                   b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                   b[14], b[15]);
  prefs.SetString(kDeviceIdKey, id);
  return id;
}

}  // namespace vellaby
