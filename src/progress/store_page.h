#pragma once
// StorePage: the address of the game's page in the app store, where the player rates it. The
// store's public web host is content (config/store_page.json, {"host": "play.google.com"}); the
// path and the query key are the store's own; the package identifier is the configuration's
// androidPackageID.

#include <string>

namespace vellaby {

struct StorePage {
  static constexpr const char* kConfigFile = "config/store_page.json";
  static constexpr const char* kPath = "/store/apps/details";
  static constexpr const char* kQueryKey = "id";

  /// "https://<host>/store/apps/details?id=<package, percent-encoded>"; empty with `error` set
  /// when the host is not a plain host name or the package identifier is empty.
  static std::string Url(const std::string& host, const std::string& packageId, std::string* error);
  /// The page of the configured package on the configured host; empty with `error` set (naming
  /// the file or the setting) when either is missing or unusable.
  static std::string ConfiguredUrl(std::string* error);
  /// Every byte but the unreserved letters, digits and "-._~" as %XX.
  static std::string PercentEncode(const std::string& text);
};

}  // namespace vellaby
