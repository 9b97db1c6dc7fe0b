#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/system_language.h"

namespace vellaby {

/// The text table in force in one engine, and whether the player's language was applied.
struct LocaleTable {
  std::string language;
  bool applied = false;
  std::map<std::string, std::string> strings;
  std::string text;
};

class Locale {
 public:
  static constexpr const char* STR_LOCALIZATION_KEY = "locale";
  static constexpr const char* STR_LOCALIZATION_PREFIX = "localization/";

  static const std::string& CurrentLanguage() { return Table().language; }
  /// Loads the table of `name`; a missing one loads English with a warning, a missing English
  /// leaves the previous table with an error.
  static void SetCurrentLanguage(const std::string& name);
  static bool CurrentLanguageHasBeenSet() { return Table().applied; }
  /// The stored player language, or the desktop's language when nothing is stored.
  static SystemLanguage PlayerLanguage();
  static void SetPlayerLanguage(SystemLanguage lang);
  /// Whether the game ships a table for `lang`.
  static bool HasTable(SystemLanguage lang);
  /// The languages with a table, in enumeration order.
  static std::vector<SystemLanguage> ShippedLanguages();

  /// Parses a table into `out` (cleared first); `file` names it in warnings.
  static void ParseTable(const std::string& text, std::map<std::string, std::string>& out,
                         const std::string& file);
  /// A fresh run: no table, the language not yet applied.
  static void Reset();

  /// The current engine's table.
  static LocaleTable& Table();
};

}  // namespace vellaby
