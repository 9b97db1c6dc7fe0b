/*
 * Decides once, at construction, whether the configured addresses can carry account traffic, and
 * keeps the first problem found as text. Later dependency checks are answered from that text
 * alone, without network access. The asynchronous calls queue their answer on the frame queue
 * through owner_, so a callback runs after its caller has returned.
 */
#include "platform/online/firebase_app.h"

namespace vellaby {
namespace {

/// Empty when `url` may carry the account's requests: https, or plain http to this machine.
std::string UrlProblem(const std::string& url, const char* key) {
  bool https = url.rfind("https://", 0) == 0, plain = url.rfind("http://", 0) == 0;
  if (!https && !plain) return std::string(key) + " is not an http or https URL";
  if (plain && !HttpClient::IsLoopbackUrl(url)) return std::string(key) + " is plain http to a remote host";
  return {};
}

}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

FirebaseApp::FirebaseApp(HttpClient& http, const OnlineSettings& settings, FirebaseAuth::Clock clock)
    : http_(http), auth_(http, settings.auth, std::move(clock)), database_(http, settings.database, &auth_) {
  problem_ = database_.configProblem();
  const auto& a = settings.auth;
  if (problem_.empty() && a.enabled()) {
    if (!a.emulatorHost.empty()) {
      // The setting is a bare host, so a scheme is added to make it a URL for the loopback test.
      // The two service URLs go unchecked here because requests ignore them when an emulator is
      // set.
      if (!HttpClient::IsLoopbackUrl("http://" + a.emulatorHost)) problem_ = "auth.emulatorHost is not on this machine";
    } else {
      problem_ = UrlProblem(a.identityToolkitUrl, "auth.identityToolkitUrl");
      if (problem_.empty()) problem_ = UrlProblem(a.secureTokenUrl, "auth.secureTokenUrl");
    }
  }
}

DependencyStatus FirebaseApp::CheckDependencies() const {
  return problem_.empty() ? DependencyStatus::Available : DependencyStatus::UnavailableInvalid;
}

void FirebaseApp::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // The status is taken now, when the lambda is built, not when it runs.
  owner_.Later(http_.frameQueue(), [done = std::move(done), status = CheckDependencies()] { done(status); });
}

void FirebaseApp::GetMessagingTokenAsync(std::function<void(const std::string&)> done) {
  owner_.Later(http_.frameQueue(), [done = std::move(done)] { done(std::string()); });
}

}  // namespace vellaby
