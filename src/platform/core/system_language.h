#pragma once
// Languages in the platform's numbering: the number is what saves store, the name what resource
// paths use.

#include <array>
#include <string_view>

#include "platform/core/fields.h"

namespace vellaby {

enum class SystemLanguage : int {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
  English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic,
  Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese,
  Romanian, Russian, SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian,
  Vietnamese, ChineseSimplified, ChineseTraditional, Unknown
};

template <>
struct EnumNames<SystemLanguage> {
  static constexpr std::array<std::string_view, 43> names{
      "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech",
      "Danish", "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek",
      "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean",
      "Latvian", "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian",
      "SerboCroatian", "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish",
      "Ukrainian", "Vietnamese", "ChineseSimplified", "ChineseTraditional", "Unknown"};
};

std::string_view LanguageName(SystemLanguage lang);
/// The desktop's language, from LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8" is German).
SystemLanguage DeviceLanguage();
/// The language of a name as resource paths spell it ("Russian"), or Unknown.
SystemLanguage LanguageNamed(std::string_view name);

/// Which form a noun takes after the whole number `n` in `lang`: "one", "few", "many" or "other"
/// ("1 стрела", "3 стрелы", "5 стрел"). Languages whose nouns do not change after a number
/// (Turkish, Japanese) always give "other".
std::string_view CountForm(SystemLanguage lang, long long n);

}  // namespace vellaby
