/*
 * Turns the JSON settings file into an OnlineSettings that starts out as defaults and takes over
 * the members that read correctly. Load finds the file and hands its JSON to FromJson, which gives
 * each section its own reader. One bad member therefore costs only itself, and one bad section
 * only its own members. Problems end as log warnings, and the caller gets usable settings either
 * way.
 */
#include "platform/online/online_settings.h"

#include "platform/core/content_error.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace vellaby {
namespace {

constexpr const char* kFile = "config/online.json";

// The settings file's warnings read "<file>: "<section>.<key>" should be a text; the default is
// kept" and "<file>: unknown setting "<section>.<key>"".
const FieldWording kSettingsWording = {
    [](const std::string& key, const std::string& kind, const std::string&) {
      return "\"" + key + "\" should be " + kind + "; the default is kept";
    },
    [](const std::string& key) { return "\"" + key + "\" is missing; the default is kept"; },
    [](const std::string& key) { return "unknown setting \"" + key + "\""; },
    ": ",
};

void Warn(const std::string& line) { Log::Warning("{}", line); }

/// A lenient reader of one object of the file: a member that does not read is logged and keeps
/// its default, and so is one nobody asks for.
Fields SettingsReader(const Json& json, const std::string& file, const std::string& section) {
  // Fields takes a mutable Json, so the const is cast away here; the reader has to stay in Read
  // mode for the caller's document to remain untouched.
  Fields f(Fields::Mode::Read, const_cast<Json&>(json), nullptr, file);
  f.SetWording(kSettingsWording);
  f.SetWarnAndKeep(Warn);
  // The prefix makes a warning name the full setting, such as "http.timeoutSeconds"; the top-level
  // reader passes an empty section and gets none.
  if (!section.empty()) f.SetKeyPrefix(section + ".");
  return f;
}

void Text(Fields& f, const char* key, std::string& into) { f(key, into, "a text"); }

void Number(Fields& f, const char* key, double& into, double least) {
  // The bound is inclusive: with a least of 0.001, a timeoutSeconds of 0 is turned down and the
  // default of 15 stays.
  f(key, into, "a number", [least](const double& v) { return v >= least; });
}

void Bytes(Fields& f, const char* key, size_t& into) {
  // A whole number written as such: 4096, not 4096.0.
  const Json* j = f.Member(key);
  // The JSON type is checked apart from the value, since -1 and 4096.0 are not stored as unsigned.
  // An absent member counts as well written, so it raises no complaint about its form.
  const bool written = !j || j->is_number_unsigned();
  f(key, into, "a positive whole number", [written](const size_t& v) { return written && v > 0; });
}

const Json& Section(const Json& json, const char* name, const std::string& file) {
  // Static because a reference to it is returned and the reader goes on using it after this
  // function ends.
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
  Fields top = SettingsReader(json, file, "");
  // Asking for each section by name marks it as known; otherwise the CheckUnknown at the end would
  // report it as an unknown setting. A new section has to be added to this list too.
  for (const char* name : {"http", "auth", "database", "browserSignIn", "reachability"}) (void)top.Member(name);
  {
    Fields r = SettingsReader(Section(json, "http", file), file, "http");
    Number(r, "timeoutSeconds", s.http.timeoutSeconds, 0.001);
    Bytes(r, "maxReplyBytes", s.http.maxReplyBytes);
    r.CheckUnknown();
  }
  {
    Fields r = SettingsReader(Section(json, "auth", file), file, "auth");
    Text(r, "apiKey", s.auth.apiKey);
    Text(r, "identityToolkitUrl", s.auth.identityToolkitUrl);
    Text(r, "secureTokenUrl", s.auth.secureTokenUrl);
    Text(r, "emulatorHost", s.auth.emulatorHost);
    Text(r, "projectId", s.auth.projectId);
    r.CheckUnknown();
  }
  {
    Fields r = SettingsReader(Section(json, "database", file), file, "database");
    Text(r, "url", s.database.url);
    r.CheckUnknown();
  }
  {
    Fields r = SettingsReader(Section(json, "browserSignIn", file), file, "browserSignIn");
    Text(r, "clientId", s.browserSignIn.clientId);
    Text(r, "clientSecret", s.browserSignIn.clientSecret);
    Text(r, "authorizationUrl", s.browserSignIn.authorizationUrl);
    Text(r, "tokenUrl", s.browserSignIn.tokenUrl);
    Text(r, "scope", s.browserSignIn.scope);
    Number(r, "waitSeconds", s.browserSignIn.waitSeconds, 1);
    r.CheckUnknown();
  }
  {
    Fields r = SettingsReader(Section(json, "reachability", file), file, "reachability");
    Number(r, "pollSeconds", s.reachability.pollSeconds, 0.05);
    r.CheckUnknown();
  }
  top.CheckUnknown();
  return s;
}

OnlineSettings OnlineSettings::Load(Resources& resources) {
  // A missing file is a normal setup and stays silent, while a file that exists but cannot be
  // loaded is logged below.
  if (!resources.Exists(kFile)) return {};  // a content folder without online settings: all off
  try {
    return FromJson(resources.LoadJson(kFile), resources.FullPath(kFile));
  } catch (const ContentError& e) {
    Log::Warning("{}; every outside service stays off", e.what());
    return {};
  }
}

}  // namespace vellaby
