#pragma once
// Texts and pictures in the player's language. A language is a text table (content path
// "localization/<Name>.txt") mapping keys to texts; labels carry a key and show the current
// table's text. Locale holds the current table and the player's choice (the plain preference
// "locale"); the first label to start in a run applies the player's language.
//
// Table lines: "key = text" or "key<TAB>text", split at the first separator, both sides trimmed;
// lines without a separator are skipped; backslash-n in a text is a line break on a label. A key
// given twice keeps its first text and logs a warning naming the key and line: one slip in a
// table must not leave the rest of the switch undone.

#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/system_language.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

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

class LocalizeBase : public Component {
 public:
  std::string localizationKey;

  void Describe(Fields& f) override { f("localizationKey", localizationKey); }
  void Start() override;
  virtual void UpdateLocale() = 0;

  /// Switches the whole interface: the table, the player's language, every active label.
  static void SetCurrentLanguage(SystemLanguage language);
  /// The table's text as stored, or "" when the key is absent.
  static std::string GetLocalizedString(const std::string& key);
  /// The table's text for `key` with backslash-n turned into line breaks; false when absent.
  static bool LookUp(const std::string& key, std::string& out);
};

/// A plain label showing the text of its key.
class Localize : public LocalizeBase {
  VELLABY_COMPONENT(Localize)
 public:
  Ref<Text> text;
  void Start() override;
  void UpdateLocale() override;
};

/// The same for rich labels (our labels draw both kinds).
class LocalizeTM : public LocalizeBase {
  VELLABY_COMPONENT(LocalizeTM)
 public:
  Ref<Text> text;
  void Start() override;
  void UpdateLocale() override;
};

/// An image showing "localization/UI/<Language>/<key>" of the player's language.
class LocalizeImage : public Component {
  VELLABY_COMPONENT(LocalizeImage)
 public:
  static constexpr const char* STR_LOCALIZATION_PREFIX = "localization/UI/";
  std::string localizationKey;
  Ref<Image> image;

  void Describe(Fields& f) override { f("localizationKey", localizationKey); }
  void Start() override;
  /// Asks for the refresh 0.1 s of game time later.
  void UpdateLocale();
  /// Refreshes every active localised image.
  static void SetCurrentLanguage();

 private:
  void Refresh();
};

/// The current table's text for `key` (line breaks made), or `fallback` when it has none: for
/// labels that code fills.
std::string Localized(const std::string& key, const std::string& fallback);

/// The "locale" member of the state dump.
Json LocaleDumpMember();

}  // namespace vellaby
