// The desktop's locale names the language the game starts in, and each language picks the form a
// noun takes after a number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/system_language.h"

namespace vellaby::test {
namespace {

/// Sets the locale variables for one case and puts back what was there.
class LocaleEnv {
 public:
  LocaleEnv() {
    for (const char* v : kVars)
      if (const char* was = std::getenv(v)) saved_[Index(v)] = was;
  }
  ~LocaleEnv() {
    for (const char* v : kVars) {
      auto& s = saved_[Index(v)];
      if (s) setenv(v, s->c_str(), 1);
      else unsetenv(v);
    }
  }
  void Only(const char* var, const char* value) {
    for (const char* v : kVars) unsetenv(v);
    setenv(var, value, 1);
  }

 private:
  static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  static size_t Index(const char* v) {
    for (size_t i = 0; i < 3; ++i)
      if (std::string(kVars[i]) == v) return i;
    return 0;
  }
  std::optional<std::string> saved_[3];
};

TEST(SystemLanguage, TheDesktopLocaleNamesItsLanguage) {
  struct Case {
    const char* value;
    SystemLanguage language;
  } cases[] = {
      {"ru_RU.UTF-8", SystemLanguage::Russian},   {"uk_UA.UTF-8", SystemLanguage::Ukrainian},
      {"el_GR.UTF-8", SystemLanguage::Greek},     {"pl_PL.UTF-8", SystemLanguage::Polish},
      {"tr_TR.UTF-8", SystemLanguage::Turkish},   {"it_IT.UTF-8", SystemLanguage::Italian},
      {"nl_NL.UTF-8", SystemLanguage::Dutch},     {"nl_BE.UTF-8", SystemLanguage::Dutch},
      {"it_CH", SystemLanguage::Italian},         {"ru_UA.UTF-8@euro", SystemLanguage::Russian},
      {"uk", SystemLanguage::Ukrainian},          {"C.UTF-8", SystemLanguage::English},
  };
  LocaleEnv env;
  for (const Case& c : cases) {
    env.Only("LANG", c.value);
    EXPECT_EQ(DeviceLanguage(), c.language) << c.value;
  }
}

TEST(SystemLanguage, ANameReadsBackAsItsLanguage) {
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
    const auto lang = static_cast<SystemLanguage>(i);
    EXPECT_EQ(LanguageNamed(LanguageName(lang)), lang) << LanguageName(lang);
  }
  EXPECT_EQ(LanguageNamed("Klingon"), SystemLanguage::Unknown);
}

TEST(SystemLanguage, EachLanguageCountsInItsOwnForms) {
  using L = SystemLanguage;
  struct Case {
    L language;
    long long n;
    const char* form;
  } cases[] = {
      // 1, 21, 101 one; 2-4, 22-24 few; teens and the rest many; 111-114 are teens too.
      {L::Russian, 1, "one"},     {L::Russian, 21, "one"},    {L::Russian, 101, "one"},
      {L::Russian, 11, "many"},   {L::Russian, 111, "many"},  {L::Russian, 3, "few"},
      {L::Russian, 22, "few"},    {L::Russian, 12, "many"},   {L::Russian, 114, "many"},
      {L::Russian, 0, "many"},    {L::Russian, 5, "many"},    {L::Russian, 1000, "many"},
      {L::Ukrainian, 31, "one"},  {L::Ukrainian, 44, "few"},  {L::Ukrainian, 15, "many"},
      // Polish: only 1 itself is one; 21 goes with 5, 22 with 2.
      {L::Polish, 1, "one"},      {L::Polish, 21, "many"},    {L::Polish, 22, "few"},
      {L::Polish, 12, "many"},    {L::Polish, 0, "many"},
      // French and Portuguese count 0 with 1; Greek, Italian, Dutch and English do not.
      {L::French, 0, "one"},      {L::Portuguese, 1, "one"},  {L::French, 2, "other"},
      {L::Greek, 1, "one"},       {L::Greek, 0, "other"},     {L::Italian, 1, "one"},
      {L::Dutch, 2, "other"},     {L::English, 1, "one"},     {L::English, -1, "one"},
      // A Turkish noun after a number never changes: "1 ok", "5 ok".
      {L::Turkish, 1, "other"},   {L::Turkish, 5, "other"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CountForm(c.language, c.n), c.form) << LanguageName(c.language) << " " << c.n;
}

}  // namespace
}  // namespace vellaby::test
