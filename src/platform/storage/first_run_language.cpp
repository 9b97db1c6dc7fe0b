/*
 * Takes a candidate language from the current engine's store or the device, then checks it against
 * that engine's resources.
 */
#include "platform/storage/first_run_language.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/storage/pref_store.h"

namespace vellaby {

SystemLanguage FirstRunLanguage() {
  Engine* e = Engine::TryCurrent();
  if (!e) return SystemLanguage::English;
  // HasKey separates a stored 0 from an absent key; GetInt alone returns 0 for both.
  SystemLanguage lang = PrefStore::Of(*e).HasKey("locale")
                            ? static_cast<SystemLanguage>(PrefStore::Of(*e).GetInt("locale"))
                            : DeviceLanguage();
  const std::string table = "localization/" + std::string(LanguageName(lang)) + ".txt";
  // English is returned without checking that its own table exists.
  return lang != SystemLanguage::Unknown && e->resources().Exists(table) ? lang
                                                                         : SystemLanguage::English;
}

}  // namespace vellaby
