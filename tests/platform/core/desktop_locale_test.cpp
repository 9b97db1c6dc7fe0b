// The desktop's locale picks the game's language: the variables in their order of precedence, and
// each region's form of a language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/system_language.h"

namespace vellaby::test {
namespace {

// Drives DeviceLanguage() through the process environment: each table row sets or clears the three
// locale variables, then the language returned is compared with the row's. The environment
// outlives a test, so SetUp saves the variables and TearDown puts them back, with Index pairing
// each name in kVars with its slot in saved_.
class DesktopLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // returned. An unset variable leaves its slot empty, which TearDown can tell from one set to
    // "".
    for (const char* v : kVars)
      if (const char* s = std::getenv(v)) saved_[Index(v)] = s;
  }
  void TearDown() override {
    for (const char* v : kVars) {
      if (saved_[Index(v)]) setenv(v, saved_[Index(v)]->c_str(), 1);
      else unsetenv(v);
    }
  }
  static void Use(const char* lcAll, const char* lcMessages, const char* lang) {
    // Listed in the order of kVars, since the loop pairs them by index. Null removes the variable
    // while "" sets it empty, and all three are written on each call so that no row inherits from
    // the one before.
    const char* values[] = {lcAll, lcMessages, lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i]) setenv(kVars[i], values[i], 1);
      else unsetenv(kVars[i]);
    }
  }
  static constexpr const char* kVars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  static int Index(const char* v) {
    for (int i = 0; i < 3; ++i)
      if (std::string(kVars[i]) == v) return i;
    // Not reached for names taken from kVars, which are the only ones passed in.
    return 0;
  }
  std::optional<std::string> saved_[3];
};

// Where a row sets several variables, each non-empty one names a different language, so the result
// tells which was read: with "", "ja_JP.UTF-8" and "de_DE.UTF-8", Japanese means LC_ALL was passed
// over and LC_MESSAGES beat LANG.
TEST_F(DesktopLocale, EachLocaleBootsInItsLanguage) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    SystemLanguage expected;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", SystemLanguage::Japanese},
      {nullptr, nullptr, "zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {nullptr, nullptr, "zh_SG.UTF-8", SystemLanguage::ChineseSimplified},
      {nullptr, nullptr, "zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {nullptr, nullptr, "zh_HK.UTF-8", SystemLanguage::ChineseTraditional},
      {nullptr, nullptr, "ko_KR.UTF-8", SystemLanguage::Korean},
      {nullptr, nullptr, "ru_RU.UTF-8", SystemLanguage::Russian},
      {nullptr, nullptr, "uk_UA.UTF-8", SystemLanguage::Ukrainian},
      {nullptr, nullptr, "el_GR.UTF-8", SystemLanguage::Greek},
      {nullptr, nullptr, "pl_PL.UTF-8", SystemLanguage::Polish},
      {nullptr, nullptr, "tr_TR.UTF-8", SystemLanguage::Turkish},
      {nullptr, nullptr, "ja_JP.eucJP", SystemLanguage::Japanese},
      {nullptr, nullptr, "ja", SystemLanguage::Japanese},
      {nullptr, nullptr, "C.UTF-8", SystemLanguage::English},
      {nullptr, nullptr, nullptr, SystemLanguage::English},
      {nullptr, nullptr, "xx_XX.UTF-8", SystemLanguage::Unknown},
      // LC_ALL over LC_MESSAGES over LANG; an empty variable counts as unset.
      {"ko_KR.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", SystemLanguage::Korean},
      {"", "ja_JP.UTF-8", "de_DE.UTF-8", SystemLanguage::Japanese},
      {nullptr, "", "zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
  };
  for (const Case& c : cases) {
    Use(c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(DeviceLanguage(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace vellaby::test
