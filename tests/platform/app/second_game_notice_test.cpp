// The notice shown when another game holds the player's data: in the language the player chose
// (read from the held store without changing it), else the desktop's, else English.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/second_game_notice.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "screens/locale.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

TEST(SecondGameNotice, SpeaksThePlayersLanguage) {
  const fs::path dir = fs::temp_directory_path() / ("vellaby-notice-" + std::to_string(getpid()));
  struct Case {
    const char* name;
    int storedLanguage;  // -1: nothing stored
    const char* desktop;
    const char* title;
  };
  const Case cases[] = {
      {"chosen in the settings", static_cast<int>(SystemLanguage::French), "de_DE.UTF-8", "Vellaby est déjà lancé"},
      {"nothing chosen: the desktop's", -1, "de_DE.UTF-8", "Vellaby läuft bereits"},
      {"nothing chosen: a desktop in Japanese", -1, "ja_JP.UTF-8", "Vellabyはすでに起動しています"},
      {"a language without a table", static_cast<int>(SystemLanguage::Finnish), "fi_FI.UTF-8",
       "Vellaby is already running"},
  };
  const char* lang = std::getenv("LANG");
  const std::string savedLang = lang ? lang : "";
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.storedLanguage >= 0) {
      auto store = PrefStore::Open((dir / "prefs.db").string());
      ASSERT_TRUE(store);
      store->SetInt(Locale::STR_LOCALIZATION_KEY, c.storedLanguage);
    }
    setenv("LANG", c.desktop, 1);
    LogCapture log;
    EngineOptions eo;
    eo.contentDir = VELLABY_SOURCE_CONTENT;
    Engine engine(eo);
    const SecondGameNotice notice = MakeSecondGameNotice(engine, dir.string());
    EXPECT_EQ(notice.title, c.title);
    // In the language's own brackets: "(...)", or the full-width "（...）" of Japanese.
    EXPECT_NE(notice.message.find(dir.string()), std::string::npos) << notice.message;
    EXPECT_EQ(notice.message.find("{folder}"), std::string::npos);
  }
  if (lang) setenv("LANG", savedLang.c_str(), 1);
  else unsetenv("LANG");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vellaby::test
