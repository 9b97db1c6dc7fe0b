// Text tables and labels: the line format, line breaks on labels, the English fallback with its
// log line, an unknown key, a repeated key, and the player's language in the plain store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "screens/locale.h"
#include "screens/localize.h"
#include "screens/localize_base.h"
#include "screens/localize_image.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

using Table = std::map<std::string, std::string>;

// The separator is the first "=" or tab, whichever comes first, so later ones belong to the text.
// Only the ends of key and text are trimmed, lines without a separator are skipped, and "\r\n",
// "\n\r" and blank lines yield no stray entries.
TEST(LocaleTable, LinesSplitAtTheFirstSeparatorAndTrim) {
  struct Case {
    const char* text;
    Table want;
  } cases[] = {
      {"title = Hello", {{"title", "Hello"}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"tab\tText with = sign", {{"tab", "Text with = sign"}}},
      {"no separator here\nk=v", {{"k", "v"}}},
      {"x=1\r\ny=2\n\rz=3\n\n\nw=4", {{"x", "1"}, {"y", "2"}, {"z", "3"}, {"w", "4"}}},
      {"two = lines\\nhere", {{"two", "lines\\nhere"}}},  // kept as stored; labels break it
      {"  spaced key   =   spaced text  ", {{"spaced key", "spaced text"}}},
  };
  for (const Case& c : cases) {
    Table got;
    Locale::ParseTable(c.text, got, "t");
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(LocaleTable, ARepeatedKeyKeepsTheFirstTextAndTheRestOfTheTable) {
  LogCapture log;
  Table got;
  Locale::ParseTable("a=first\nb=x\na=second\nc=y", got, "localization/Test.txt");
  EXPECT_EQ(got, (Table{{"a", "first"}, {"b", "x"}, {"c", "y"}}));
  EXPECT_TRUE(log.Contains("localization/Test.txt: line 3: the key 'a' is given again"));
}

// Each test gets its own small content folder. Locale's state is static and outlives a test, so it
// is reset at both ends; otherwise a language applied by one test would already be set in the
// next.
class LocalizeTest : public HeadlessTest {
 protected:
  void SetUp() override {
    Locale::Reset();
    root_ = TempDir() + "/content-" + std::to_string(reinterpret_cast<uintptr_t>(this));
    // Creates the parent folders too; Write relies on that, as a file stream makes no folders.
    std::filesystem::create_directories(root_ + "/localization/UI/French");
    // The doubled backslash puts a literal backslash and "n" into the file, as in a shipped table.
    // Only English and French exist, which the fallback tests depend on when they ask for
    // Afrikaans.
    Write("localization/English.txt", "hello = Hello\nlines = one\\ntwo\n");
    Write("localization/French.txt", "hello = Bonjour\nlines = un\\ndeux\n");
    // Four pixels wide, the width by which the image test recognises it.
    Write("localization/UI/French/sign.svg",
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" "
          "height=\"4\" fill=\"#ff0000\"/></svg>");
    engine.resources().SetRoot(root_);
  }
  void TearDown() override {
    Locale::Reset();
    std::filesystem::remove_all(root_);
  }
  // The temporary stream is closed at the end of the statement, so the file is complete when Write
  // returns.
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root_ + "/" + path) << text;
  }
  // The Text comes first with a placeholder, which a label must keep when its key is unknown. The
  // key is set in the setup callback of Localize.
  Text* Label(const std::string& key, const std::string& shown = "as laid out") {
    GameObject* o = Spawn("Label " + key);
    Text* t = o->AddComponent<Text>();
    t->SetText(shown);
    o->AddComponent<Localize>([&](Localize& l) { l.localizationKey = key; });
    return t;
  }
  std::string root_;
};

// Nothing here sets the language directly: the labels apply the saved one during the first frame.
// A lookup returns the stored text, with "\\n" unbroken and "" for an unknown key, while a label
// breaks the line or keeps its own text.
TEST_F(LocalizeTest, TheFirstLabelAppliesThePlayersLanguage) {
  PlayerPrefs::SetInt("locale", static_cast<int>(SystemLanguage::French));
  Text* hello = Label("hello");
  Text* lines = Label("lines");
  Text* unknown = Label("no_such_key");
  Frame();
  EXPECT_TRUE(Locale::CurrentLanguageHasBeenSet());
  EXPECT_EQ(Locale::CurrentLanguage(), "French");
  EXPECT_EQ(hello->text(), "Bonjour");
  EXPECT_EQ(lines->text(), "un\ndeux");
  EXPECT_EQ(unknown->text(), "as laid out");
  EXPECT_EQ(LocalizeBase::GetLocalizedString("no_such_key"), "");
  EXPECT_EQ(LocalizeBase::GetLocalizedString("lines"), "un\\ndeux");
}

TEST_F(LocalizeTest, AMissingTableFallsBackToEnglishWithAWarning) {
  Text* hello = Label("hello");
  Frame();
  // Captured only from here, so the warning must come from the switch and not from the first
  // frame.
  LogCapture log;
  LocalizeBase::SetCurrentLanguage(SystemLanguage::Afrikaans);
  EXPECT_TRUE(log.Contains("Missing locale 'Afrikaans', loading English."));
  EXPECT_EQ(Locale::CurrentLanguage(), "English");
  EXPECT_EQ(hello->text(), "Hello");
  // The player's language is what was asked for, so pictures look in the Afrikaans folder.
  EXPECT_EQ(PlayerPrefs::GetInt("locale", -1), static_cast<int>(SystemLanguage::Afrikaans));
}

// With English removed, neither the wanted table nor the fallback can be read. The French strings
// already loaded must survive the failed switch, not be cleared before it.
TEST_F(LocalizeTest, WithoutEnglishThePreviousTableStays) {
  LocalizeBase::SetCurrentLanguage(SystemLanguage::French);
  std::filesystem::remove(root_ + "/localization/English.txt");
  LogCapture log;
  Locale::SetCurrentLanguage("Afrikaans");
  EXPECT_TRUE(log.Contains("Locale Language 'English' not found!"));
  EXPECT_EQ(LocalizeBase::GetLocalizedString("hello"), "Bonjour");
}

// No frame runs between the second switch and the check, so the label must be refreshed inside the
// call.
TEST_F(LocalizeTest, SwitchingRefreshesEveryLabelAtOnce) {
  LocalizeBase::SetCurrentLanguage(SystemLanguage::English);
  Text* hello = Label("hello");
  Frame();
  EXPECT_EQ(hello->text(), "Hello");
  LocalizeBase::SetCurrentLanguage(SystemLanguage::French);
  EXPECT_EQ(hello->text(), "Bonjour");
}

// A saved language is not enough for an image; it needs the language applied, which a label does.
// The 0.3 seconds after the label appears must cover the image's next retry.
TEST_F(LocalizeTest, AnImageWaitsForTheFirstLabel) {
  PlayerPrefs::SetInt("locale", static_cast<int>(SystemLanguage::French));
  GameObject* o = Spawn("Sign");
  Image* img = o->AddComponent<Image>();
  o->AddComponent<LocalizeImage>([](LocalizeImage& l) { l.localizationKey = "sign"; });
  RunFor(0.5);
  EXPECT_FALSE(img->sprite);  // no label yet: it keeps retrying
  Label("hello");
  RunFor(0.3);
  ASSERT_TRUE(img->sprite);
  EXPECT_EQ(img->sprite.pixelSize().x, 4);
}

// The environment decides only while no language is stored: LC_ALL still says German when Spanish
// is returned.
TEST_F(LocalizeTest, ThePlayersLanguageDefaultsToTheDesktops) {
  const char* old = std::getenv("LC_ALL");
  // Copied, because the pointer from getenv may not survive the setenv below.
  std::string saved = old ? old : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  EXPECT_EQ(Locale::PlayerLanguage(), SystemLanguage::German);
  Locale::SetPlayerLanguage(SystemLanguage::Spanish);
  EXPECT_EQ(Locale::PlayerLanguage(), SystemLanguage::Spanish);
  // An unset variable is unset again, not left empty, so later tests in the process see the
  // environment as it was. The checks above are EXPECTs so that this line is reached even when
  // they fail.
  if (old) setenv("LC_ALL", saved.c_str(), 1);
  else unsetenv("LC_ALL");
}

}  // namespace
}  // namespace vellaby::test
