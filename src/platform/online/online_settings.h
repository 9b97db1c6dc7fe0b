#pragma once
// OnlineSettings: where the outside services live, read from content/config/online.json. Every
// service is off until its settings name it: no database URL, no database; no API key, no
// account; no OAuth client id, no browser sign-in.

#include <cstddef>
#include <string>

#include "platform/core/json.h"

namespace vellaby {

class Resources;

struct OnlineSettings {
  struct Http {
    double timeoutSeconds = 15;
    size_t maxReplyBytes = 4 * 1024 * 1024;
  };
  struct Auth {
    std::string apiKey;
    std::string identityToolkitUrl = "https://identitytoolkit.googleapis.com/v1";
    std::string secureTokenUrl = "https://securetoken.googleapis.com/v1";
    /// "127.0.0.1:9099": send every account request to a local emulator, in its form.
    std::string emulatorHost;
    /// The Firebase project's id: ID tokens must name it as their audience and issuer.
    std::string projectId;
    bool enabled() const { return !apiKey.empty(); }
  };
  struct Database {
    /// "https://<name>.firebaseio.com", or a loopback emulator "http://127.0.0.1:9000?ns=<name>".
    std::string url;
    bool enabled() const { return !url.empty(); }
  };
  struct BrowserSignIn {
    std::string clientId;
    /// Installed-app clients are issued one; it is not a secret on a player's machine.
    std::string clientSecret;
    std::string authorizationUrl = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string tokenUrl = "https://oauth2.googleapis.com/token";
    std::string scope = "openid email profile";
    /// How long the browser step may take before the sign-in gives up.
    double waitSeconds = 300;
    bool enabled() const { return !clientId.empty(); }
  };
  struct Reachability {
    double pollSeconds = 2;
  };

  Http http;
  Auth auth;
  Database database;
  BrowserSignIn browserSignIn;
  Reachability reachability;

  /// Reads the members it knows; a mistyped or unknown one is logged, naming `file` and the key,
  /// and keeps its default.
  static OnlineSettings FromJson(const Json& json, const std::string& file);
  /// content/config/online.json; defaults (everything off) when it is missing or unreadable.
  static OnlineSettings Load(Resources& resources);
};

}  // namespace vellaby
