/*
 * Maps languages to and from their names, finds the device's language from the environment, and
 * picks the plural form for a number. The names table is indexed by the enum's number, so the two
 * must keep the same order. Plural rules look only at the number's size and its last one or two
 * digits.
 */
#include "platform/core/system_language.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace vellaby {

std::string_view LanguageName(SystemLanguage lang) {
  // A negative value becomes a huge index here, so it too fails the range test and gives
  // "Unknown".
  auto i = static_cast<size_t>(lang);
  const auto& names = EnumNames<SystemLanguage>::names;
  return i < names.size() ? names[i] : "Unknown";
}

SystemLanguage DeviceLanguage() {
  const char* value = nullptr;
  // The first variable that is set and not empty wins, in the usual order of precedence for
  // locales.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      value = v;
      break;
    }
  if (!value) return SystemLanguage::English;
  std::string loc(value);
  if (loc == "C" || loc == "POSIX" || loc.rfind("C.", 0) == 0) return SystemLanguage::English;
  // "pt_BR.UTF-8" is cut to "pt"; with no separator the whole string is the code.
  std::string code = loc.substr(0, loc.find_first_of("_.@"));
  static const std::pair<const char*, SystemLanguage> table[] = {
      {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic},
      {"eu", SystemLanguage::Basque},    {"be", SystemLanguage::Belarusian},
      {"bg", SystemLanguage::Bulgarian}, {"ca", SystemLanguage::Catalan},
      {"cs", SystemLanguage::Czech},     {"da", SystemLanguage::Danish},
      {"nl", SystemLanguage::Dutch},     {"en", SystemLanguage::English},
      {"et", SystemLanguage::Estonian},  {"fo", SystemLanguage::Faroese},
      {"fi", SystemLanguage::Finnish},   {"fr", SystemLanguage::French},
      {"de", SystemLanguage::German},    {"el", SystemLanguage::Greek},
      {"he", SystemLanguage::Hebrew},    {"hu", SystemLanguage::Hungarian},
      {"is", SystemLanguage::Icelandic}, {"id", SystemLanguage::Indonesian},
      {"it", SystemLanguage::Italian},   {"ja", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},    {"lv", SystemLanguage::Latvian},
      {"lt", SystemLanguage::Lithuanian}, {"nb", SystemLanguage::Norwegian},
      {"nn", SystemLanguage::Norwegian}, {"no", SystemLanguage::Norwegian},
      {"pl", SystemLanguage::Polish},    {"pt", SystemLanguage::Portuguese},
      {"ro", SystemLanguage::Romanian},  {"ru", SystemLanguage::Russian},
      {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
      {"hr", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
      {"sl", SystemLanguage::Slovenian}, {"es", SystemLanguage::Spanish},
      {"sv", SystemLanguage::Swedish},   {"th", SystemLanguage::Thai},
      {"tr", SystemLanguage::Turkish},   {"uk", SystemLanguage::Ukrainian},
      {"vi", SystemLanguage::Vietnamese}};
  // Chinese is kept out of the table because the code alone does not settle the script. The full
  // locale is searched: "zh_TW.UTF-8" is traditional, "zh_CN.UTF-8" simplified.
  if (code == "zh") {
    bool traditional = loc.find("TW") != std::string::npos || loc.find("HK") != std::string::npos ||
                       loc.find("Hant") != std::string::npos;
    return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
  }
  for (auto& [c, l] : table)
    if (code == c) return l;
  // A locale that is set but not listed gives Unknown, while no locale at all gives English above.
  return SystemLanguage::Unknown;
}

SystemLanguage LanguageNamed(std::string_view name) {
  const auto& names = EnumNames<SystemLanguage>::names;
  // The match is exact, including case, and the index found is the enum's number.
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<SystemLanguage>(i);
  return SystemLanguage::Unknown;
}

std::string_view CountForm(SystemLanguage lang, long long n) {
  using L = SystemLanguage;
  // Negating as unsigned keeps the lowest long long from overflowing; -21 is treated as 21.
  const unsigned long long a = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const unsigned long long d = a % 10, dd = a % 100;
  switch (lang) {
    // The East Slavic rule: 1, 21, 101 take "one"; 2-4, 22-24 "few"; 0, 5-20, 25-30 "many".
    case L::Russian:
    case L::Ukrainian:
    case L::Belarusian:
    case L::SerboCroatian:
      // 111 ends in 1 but also in 11, so it falls through to the last line, as 112 does by the
      // test for 12 to 14.
      if (d == 1 && dd != 11) return "one";
      if (d >= 2 && d <= 4 && (dd < 12 || dd > 14)) return "few";
      // Serbo-Croatian has no "many" here: 5 gives "other", where Russian gives "many".
      return lang == L::SerboCroatian ? "other" : "many";
    // Polish: only 1 itself is "one"; 21 and 101 go with 5 ("21 strzał").
    case L::Polish:
      if (a == 1) return "one";
      if (d >= 2 && d <= 4 && (dd < 12 || dd > 14)) return "few";
      return "many";
    case L::Czech:
    case L::Slovak:
      if (a == 1) return "one";
      // The whole number counts, not its last digit: 22 is "other" here but "few" in Polish.
      if (a >= 2 && a <= 4) return "few";
      return "other";
    // French and Portuguese say "0 flèche" as they say "1 flèche".
    case L::French:
    case L::Portuguese:
      return a <= 1 ? "one" : "other";
    case L::Turkish:
    case L::Japanese:
    case L::Korean:
    case L::Chinese:
    case L::ChineseSimplified:
    case L::ChineseTraditional:
    case L::Thai:
    case L::Vietnamese:
    case L::Indonesian:
      return "other";
    // Unknown lands here too and follows the English pattern: 1 is "one", 0 and 2 are "other".
    default:
      return a == 1 ? "one" : "other";
  }
}

}  // namespace vellaby
