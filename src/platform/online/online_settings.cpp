#include "platform/online/online_settings.h"

#include <map>

#include "platform/core/content_error.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace vellaby {
namespace {

constexpr const char* kFile = "config/online.json";

class Reader {
 public:
  Reader(const Json& json, const std::string& file, std::string section)
      : json_(json), file_(file), section_(std::move(section)) {}

  void Text(const char* key, std::string& into) {
    Take(key, [&](const Json& v) {
      if (!v.is_string()) return false;
      into = v.get<std::string>();
      return true;
    }, "text");
  }
  void Number(const char* key, double& into, double least) {
    Take(key, [&](const Json& v) {
      if (!v.is_number() || v.get<double>() < least) return false;
      into = v.get<double>();
      return true;
    }, "number");
  }
  void Bytes(const char* key, size_t& into) {
    Take(key, [&](const Json& v) {
      if (!v.is_number_unsigned() || v.get<uint64_t>() == 0) return false;
      into = static_cast<size_t>(v.get<uint64_t>());
      return true;
    }, "positive whole number");
  }
  void Known(const char* key) { asked_[key] = true; }
  /// Logs the members nobody asked for.
  void Done() {
    if (!json_.is_object()) return;
    for (auto& [key, v] : json_.items())
      if (!asked_.count(key)) Log::Warning("{}: unknown setting \"{}{}\"", file_, Prefix(), key);
  }

 private:
  template <class F>
  void Take(const char* key, F&& read, const char* kind) {
    asked_[key] = true;
    if (!json_.is_object() || !json_.contains(key)) return;
    if (!read(json_.at(key)))
      Log::Warning("{}: \"{}{}\" should be a {}; the default is kept", file_, Prefix(), key, kind);
  }
  std::string Prefix() const { return section_.empty() ? "" : section_ + "."; }

  const Json& json_;
  const std::string& file_;
  std::string section_;
  std::map<std::string, bool> asked_;
};

const Json& Section(const Json& json, const char* name, const std::string& file) {
  static const Json kEmpty = Json::object();
  if (!json.is_object() || !json.contains(name)) return kEmpty;
  const Json& s = json.at(name);
  if (!s.is_object()) {
    Log::Warning("{}: \"{}\" should be an object; its defaults are kept", file, name);
    return kEmpty;
  }
  return s;
}

}  // namespace

OnlineSettings OnlineSettings::FromJson(const Json& json, const std::string& file) {
  OnlineSettings s;
  if (!json.is_object()) {
    Log::Warning("{}: should be an object; every service stays off", file);
    return s;
  }
  Reader top(json, file, "");
  for (const char* name : {"http", "auth", "database", "browserSignIn", "reachability"}) top.Known(name);
  {
    Reader r(Section(json, "http", file), file, "http");
    r.Number("timeoutSeconds", s.http.timeoutSeconds, 0.001);
    r.Bytes("maxReplyBytes", s.http.maxReplyBytes);
    r.Done();
  }
  {
    Reader r(Section(json, "auth", file), file, "auth");
    r.Text("apiKey", s.auth.apiKey);
    r.Text("identityToolkitUrl", s.auth.identityToolkitUrl);
    r.Text("secureTokenUrl", s.auth.secureTokenUrl);
    r.Text("emulatorHost", s.auth.emulatorHost);
    r.Text("projectId", s.auth.projectId);
    r.Done();
  }
  {
    Reader r(Section(json, "database", file), file, "database");
    r.Text("url", s.database.url);
    r.Done();
  }
  {
    Reader r(Section(json, "browserSignIn", file), file, "browserSignIn");
    r.Text("clientId", s.browserSignIn.clientId);
    r.Text("clientSecret", s.browserSignIn.clientSecret);
    r.Text("authorizationUrl", s.browserSignIn.authorizationUrl);
    r.Text("tokenUrl", s.browserSignIn.tokenUrl);
    r.Text("scope", s.browserSignIn.scope);
    r.Number("waitSeconds", s.browserSignIn.waitSeconds, 1);
    r.Done();
  }
  {
    Reader r(Section(json, "reachability", file), file, "reachability");
    r.Number("pollSeconds", s.reachability.pollSeconds, 0.05);
    r.Done();
  }
  top.Done();
  return s;
}

OnlineSettings OnlineSettings::Load(Resources& resources) {
  if (!resources.Exists(kFile)) return {};  // a content folder without online settings: all off
  try {
    return FromJson(resources.LoadJson(kFile), resources.FullPath(kFile));
  } catch (const ContentError& e) {
    Log::Warning("{}; every outside service stays off", e.what());
    return {};
  }
}

}  // namespace vellaby
