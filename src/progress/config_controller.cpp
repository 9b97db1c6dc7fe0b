#include "progress/config_controller.h"

#include "platform/core/json.h"
#include "progress/preferences.h"

namespace vellaby {

void ConfigController::Awake() {
  MakeSingleton(true);
  GetConfig();
}

void ConfigController::GetConfig() {
  if (!CPlayerPrefs::HasKey(kKeyPref)) return;
  try {
    CPlayerPrefs::useRijndael(false);
    std::string text = CPlayerPrefs::GetString(kKeyPref);
    CPlayerPrefs::useRijndael(true);
    std::optional<Json> doc = TryParseJson(text);
    if (!doc || !doc->is_object()) return;
    // A member the text leaves out takes the type's default, as a fresh record would.
    GameConfig parsed;
    ReadFields(*doc, [&](Fields& f) { parsed.Describe(f); }, nullptr, kKeyPref, true);
    config = std::move(parsed);
  } catch (const std::exception&) {
    // An override that does not read leaves the asset in force, as designed: no message.
  }
  CPlayerPrefs::useRijndael(true);
}

void ConfigController::ApplyConfig(const std::string& data) {
  CPlayerPrefs::useRijndael(false);
  CPlayerPrefs::SetString(kKeyPref, data);
  CPlayerPrefs::useRijndael(true);
  GetConfig();
}

}  // namespace vellaby
