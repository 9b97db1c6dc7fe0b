#include "progress/config_controller.h"

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "progress/preferences.h"

namespace vellaby {

void ConfigController::Awake() {
  MakeSingleton(true);
  GetConfig();
}

void ConfigController::GetConfig() {
  if (!CPlayerPrefs::HasKey(kKeyPref)) return;
  try {
    std::string text = CPlayerPrefs::GetString(kKeyPref, {}, PrefCipherMode::Plain);
    std::optional<Json> doc = TryParseJson(text);
    if (!doc || !doc->is_object()) {
      Log::Warning("the stored \"{}\" override is not used: it is not a JSON object", kKeyPref);
      return;
    }
    // A member the text leaves out takes the type's default, as a fresh record would.
    GameConfig parsed;
    ReadFields(*doc, [&](Fields& f) { parsed.Describe(f); }, nullptr, kKeyPref, true);
    config = std::move(parsed);
  } catch (const std::exception& e) {
    // An override that does not read leaves the asset in force; the log says what was dropped.
    Log::Warning("the stored \"{}\" override is not used: {}", kKeyPref, e.what());
  }
}

void ConfigController::ApplyConfig(const std::string& data) {
  CPlayerPrefs::SetString(kKeyPref, data, PrefCipherMode::Plain);
  GetConfig();
}

}  // namespace vellaby
