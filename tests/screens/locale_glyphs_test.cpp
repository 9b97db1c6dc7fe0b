// Every character of every shipped text table has a glyph in the fonts that draw the labels (the
// game's font, then its language's, then the others): a missing glyph shows as an empty box in that
// language only, and nobody reading English sees it. And every table is whole: a key it lacks
// shows the key's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/system_language.h"
#include "platform/render/fonts.h"
#include "screens/locale.h"

namespace vellaby::test {
namespace {

/// The code points of UTF-8 text; a malformed byte is returned as 0xFFFD, which fails the check.
std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

struct Table {
  std::string name;  // the file's stem: the language's name
  std::string text;
};

/// Every table in the content folder, whatever their number.
std::vector<Table> Tables() {
  std::vector<Table> out;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VELLABY_SOURCE_CONTENT) + "/localization")) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    out.push_back({entry.path().stem().string(), ss.str()});
  }
  return out;
}

SystemLanguage LanguageNamed(const std::string& name) {
  for (int i = 0; i < static_cast<int>(SystemLanguage::Unknown); ++i)
    if (LanguageName(static_cast<SystemLanguage>(i)) == name) return static_cast<SystemLanguage>(i);
  return SystemLanguage::Unknown;
}

TEST(LocaleGlyphs, TheLabelFontsChainDrawsEveryCharacterOfEveryTable) {
  const std::string file = FontLibrary::Shared().Resolve("", VELLABY_SOURCE_CONTENT);
  ASSERT_FALSE(file.empty()) << "no font at all";
  const std::vector<Table> tables = Tables();
  EXPECT_GE(tables.size(), 3u);
  for (const Table& table : tables) {
    const SystemLanguage lang = LanguageNamed(table.name);
    EXPECT_NE(lang, SystemLanguage::Unknown) << table.name << ".txt names no language";
    std::set<uint32_t> missing;
    for (uint32_t cp : CodePoints(table.text)) {
      if (cp < 0x20) continue;  // line ends and tabs are the table's, not the labels'
      if (FontLibrary::Shared().FaceFor(file, lang, cp).empty()) missing.insert(cp);
    }
    for (uint32_t cp : missing)
      ADD_FAILURE() << table.name << ": U+" << std::hex << cp << " is in no font of "
                    << ::testing::PrintToString(FontLibrary::Shared().Chain(file, lang));
  }
}

TEST(LocaleGlyphs, EveryTableHasEveryKeyOfEnglishWithItsFilledInValues) {
  std::map<std::string, std::string> english;
  std::vector<Table> tables = Tables();
  for (const Table& t : tables)
    if (t.name == "English") Locale::ParseTable(t.text, english, t.name);
  ASSERT_FALSE(english.empty());
  // The values code fills in, "{0}" and "{folder}"; where the lines break is the translator's.
  auto marks = [](const std::string& s) {
    std::multiset<std::string> out;
    for (size_t i = s.find('{'); i != std::string::npos; i = s.find('{', i + 1))
      if (size_t end = s.find('}', i); end != std::string::npos) out.insert(s.substr(i, end - i + 1));
    return out;
  };
  for (const Table& t : tables) {
    std::map<std::string, std::string> strings;
    Locale::ParseTable(t.text, strings, t.name);
    for (const auto& [key, text] : english) {
      auto it = strings.find(key);
      if (it == strings.end()) {
        ADD_FAILURE() << t.name << " lacks " << key;
        continue;
      }
      EXPECT_FALSE(it->second.empty()) << t.name << ": " << key;
      EXPECT_EQ(marks(it->second), marks(text)) << t.name << ": " << key << " = " << it->second;
    }
  }
}

}  // namespace
}  // namespace vellaby::test
