/*
 * Builds the store page address from a configured host and package identifier. ConfiguredUrl loads
 * the host from content and hands both to Url, which checks them and joins the parts. Failures
 * come back as an empty string with a message, including a ContentError raised while loading.
 */
#include "progress/store_page.h"

#include <fmt/format.h>

#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "progress/config_controller.h"

namespace vellaby {
namespace {

// Checks the form only: letters, digits, dots and hyphens pass, so "host:80" fails on its colon.
bool IsHostName(const std::string& host) {
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '.') return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string StorePage::PercentEncode(const std::string& text) {
  std::string out;
  // Unsigned, so that a byte above 0x7F formats as two hex digits: é in UTF-8 becomes %C3%A9.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

std::string StorePage::Url(const std::string& host, const std::string& packageId,
                           std::string* error) {
  // The host goes into the address as it stands, so anything but a plain name could point the
  // player somewhere else (a user part, a port, another path).
  if (!IsHostName(host)) {
    if (error) *error = "the store host \"" + host + "\" is not a plain host name";
    return {};
  }
  if (packageId.empty()) {
    if (error) *error = "the configuration has no androidPackageID";
    return {};
  }
  return "https://" + host + kPath + "?" + kQueryKey + "=" + PercentEncode(packageId);
}

std::string StorePage::ConfiguredUrl(std::string* error) {
  std::string host;
  try {
    const Json& doc = Engine::Current().resources().LoadJson(kConfigFile);
    if (!doc.is_object() || !doc.contains("host") || !doc["host"].is_string())
      throw ContentError(std::string(kConfigFile) + ": expected {\"host\": \"<store web host>\"}");
    host = doc["host"].get<std::string>();
  } catch (const ContentError& e) {
    if (error) *error = e.what();
    return {};
  }
  std::string why;
  std::string url = Url(host, ConfigController::Ins()->config.androidPackageID, &why);
  // Url tests the host first, so a plain host here means the package identifier was at fault; only
  // a bad host gets the content file's name in front.
  if (url.empty() && error) *error = IsHostName(host) ? why : std::string(kConfigFile) + ": " + why;
  return url;
}

}  // namespace vellaby
