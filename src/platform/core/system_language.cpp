#include "platform/core/system_language.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace vellaby {

std::string_view LanguageName(SystemLanguage lang) {
  auto i = static_cast<size_t>(lang);
  const auto& names = EnumNames<SystemLanguage>::names;
  return i < names.size() ? names[i] : "Unknown";
}

SystemLanguage DeviceLanguage() {
  const char* value = nullptr;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      value = v;
      break;
    }
  if (!value) return SystemLanguage::English;
  std::string loc(value);
  if (loc == "C" || loc == "POSIX" || loc.rfind("C.", 0) == 0) return SystemLanguage::English;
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
  if (code == "zh") {
    bool traditional = loc.find("TW") != std::string::npos || loc.find("HK") != std::string::npos ||
                       loc.find("Hant") != std::string::npos;
    return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
  }
  for (auto& [c, l] : table)
    if (code == c) return l;
  return SystemLanguage::Unknown;
}

}  // namespace vellaby
