/*
 * Builds the title and message shown when the data folder is already in use. The language is
 * settled first: the desktop's, replaced by the stored choice, with English as the last resort. It
 * is made current before any text is looked up, because the lookups take only a key and a default
 * text.
 */
#include "app/second_game_notice.h"

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "screens/locale.h"
#include "screens/localize.h"

namespace vellaby {

SecondGameNotice MakeSecondGameNotice(Engine& engine, const std::string& dataDir) {
  // The other game holds the lock, not the store: a read-only look changes nothing there.
  SystemLanguage language = DeviceLanguage();
  PrefStoreOptions readOnly;
  readOnly.readOnly = true;
  readOnly.setAsideUnreadable = false;
  std::error_code ec;
  const std::string storePath = (std::filesystem::path(dataDir) / "prefs.db").string();
  if (std::filesystem::is_regular_file(storePath, ec)) {
    std::string ignored;
    // A store that does not open, or a language key not held as an integer, leaves the desktop's
    // language in place.
    if (auto store = PrefStore::Open(storePath, &ignored, readOnly);
        store && store->KindOf(Locale::STR_LOCALIZATION_KEY) == PrefStore::Kind::Int)
      language = static_cast<SystemLanguage>(store->GetInt(Locale::STR_LOCALIZATION_KEY));
  }
  (void)engine;  // the newest engine of this thread: its tables are the ones read
  if (!Locale::HasTable(language)) language = SystemLanguage::English;
  Locale::SetCurrentLanguage(std::string(LanguageName(language)));
  SecondGameNotice notice;
  notice.title = Localized("second_game_title", "Vellaby is already running");
  notice.message = Localized("second_game_message",
                             "Another Vellaby game is open on this player's data ({folder}). Close it, then start again.");
  // The 8 is the length of "{folder}"; a text without that placeholder is kept as it is.
  if (const size_t at = notice.message.find("{folder}"); at != std::string::npos)
    notice.message.replace(at, 8, dataDir);
  return notice;
}

}  // namespace vellaby
