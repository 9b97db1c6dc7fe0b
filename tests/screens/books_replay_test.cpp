// Through the game binary: the books, the manual and the settings as a player meets them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {

// Plays committed input scripts through the game in headless runs and compares the JSON state
// dumped at the end of each run. A run shows a single moment, so a test that follows a sequence
// repeats the script from the start with a larger frame count. The data folder's name decides what
// carries over: a new name starts without a save, and a repeated name continues from what the
// earlier run stored. The fixture keeps these folders under one per-process directory, cleared
// before and after each test.
class BooksReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "vellaby-books-" + std::to_string(getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Runs the game on a fresh data folder (or the named one) and returns its state dump.
  Json Run(const std::string& args, const std::string& data, const std::string& env = "") {
    // The machine's own locale must not reach the game, so both overriding variables are removed
    // and LANG is fixed. The caller's settings come last because env lets a later assignment win:
    // with "LANG=fr_FR.UTF-8" passed in, French replaces the en_GB default.
    return HeadlessState("--data-dir " + dir_ + "/" + data + " " + args, dir_ + "/state.json",
                         "env -u LC_ALL -u LC_MESSAGES LANG=en_GB.UTF-8 " + env);
  }
  std::string Script(const std::string& name) {
    return std::string("--input ") + VELLABY_SOURCE_CONTENT + "/replays/" + name;
  }
  std::string dir_;
};

TEST_F(BooksReplayTest, TheTutorialThenTheManualFromThePauseDialog) {
  struct Step {
    int frame;
    Json stack;
    int page;  // -1: no book current
    const char* caption;
    const char* level;
  } steps[] = {
      {200, {"FirstTutorial"}, 1, "Let go to shoot.\nAn arrow through a rope sets the climber free.", "Pause"},
      {260, Json::array(), -1, "", "Playing"},
      {400, {"Pause", "ManualBook"}, -1, "", "Pause"},
      {460, {"Pause", "ManualBook", "Book"}, 0, "Pull back farther for a longer, stronger shot.", "Pause"},
      {540, {"Pause", "ManualBook"}, -1, "", "Pause"},  // the manual paused the level again
      {720, Json::array(), -1, "", "Playing"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    // Each stop has its own folder, such as tour-200, so progress saved by one run cannot change
    // what the next one meets at the same frame.
    const Json d = Run("--scene 3 --frames " + std::to_string(s.frame) + " " + Script("books_tour.json"),
                       "tour-" + std::to_string(s.frame));
    EXPECT_EQ(d["dialogs"]["stack"], s.stack);
    EXPECT_EQ(d["level"]["state"], s.level);
    // With no book current the dump has no "book" entry at all, so the page checks below have
    // nothing to read and are skipped.
    if (s.page < 0) {
      EXPECT_FALSE(d["dialogs"].contains("book"));
      continue;
    }
    EXPECT_EQ(d["dialogs"]["book"]["page"], s.page);
    EXPECT_EQ(d["dialogs"]["book"]["pages"], 3);
    EXPECT_EQ(d["dialogs"]["book"]["caption"], s.caption);
  }
}

TEST_F(BooksReplayTest, AManualBookPagesByASlowDragAndAFlick) {
  struct Step {
    int frame, page;
  } steps[] = {{330, 0}, {420, 1}, {480, 2}};
  // The stops fall on either side of the two page turns: still page 0 at frame 330, page 1 by 420
  // and page 2 by 480.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    const Json d = Run("--frames " + std::to_string(s.frame) + " " + Script("manual_swipe.json"),
                       "swipe-" + std::to_string(s.frame));
    ASSERT_TRUE(d["dialogs"].contains("book"));
    EXPECT_EQ(d["dialogs"]["book"]["type"], "ArrowShot");
    EXPECT_EQ(d["dialogs"]["book"]["page"], s.page);
  }
  const Json end = Run("--frames 650 " + Script("manual_swipe.json"), "swipe-end");
  EXPECT_EQ(end["dialogs"]["stack"], Json::array());
}

TEST_F(BooksReplayTest, TheLanguagePickedInTheSettingsSurvivesARestart) {
  const Json open = Run("--frames 270 " + Script("settings_language.json"), "settings");
  EXPECT_EQ(open["dialogs"]["settings"]["options"],
            (Json{"English", "French", "German", "Spanish", "Portuguese", "Italian", "Dutch", "Polish",
                  "Turkish", "Greek", "Russian", "Ukrainian", "Japanese", "ChineseSimplified", "Korean"}));
  EXPECT_EQ(open["dialogs"]["settings"]["optionTexts"],
            (Json{"English", "Français", "Deutsch", "Español", "Português", "Italiano", "Nederlands",
                  "Polski", "Türkçe", "Ελληνικά", "Русский", "Українська", "日本語", "简体中文", "한국어"}));
  EXPECT_EQ(open["locale"]["current"], "English");
  const Json picked = Run("--frames 420 " + Script("settings_language.json"), "settings-2");
  EXPECT_EQ(picked["locale"]["current"], "French");
  // The saved number is not the place in the list: French is the second option, yet 14 is stored.
  // Reordering the options should therefore leave this value alone.
  EXPECT_EQ(picked["save"]["language"], 14);
  // This run has no input script and still gets LANG=en_GB, so French can come from nowhere but
  // the folder "settings-2" written by the run before.
  const Json again = Run("--frames 200", "settings-2");
  EXPECT_EQ(again["locale"]["current"], "French");
}

TEST_F(BooksReplayTest, TheLanguageListScrollsUnderTheKeysAndThePad) {
  // The list shows six of its rows; stepping down past the last one shown moves it on, so the
  // ninth language is reached and picked without a pointer.
  for (const char* script : {"settings_language_keys.json", "settings_language_pad.json"}) {
    SCOPED_TRACE(script);
    const std::string data = std::string("scroll-") + script;
    // The three runs of a script use three folders, so the later ones do not open with a language
    // already picked.
    const Json top = Run("--frames 330 " + Script(script), data + "-top");
    EXPECT_EQ(top["dialogs"]["settings"]["listOpen"], true);
    EXPECT_EQ(top["dialogs"]["settings"]["listRows"], 6);
    EXPECT_EQ(top["dialogs"]["settings"]["listFirst"], 0);
    const Json scrolled = Run("--frames 368 " + Script(script), data + "-scrolled");
    EXPECT_EQ(scrolled["dialogs"]["settings"]["listOpen"], true);
    // Six rows are shown and the selected item has index 8, counted from zero. For it to be the
    // last visible row the list must start at 8 - 6 + 1 = 3.
    EXPECT_EQ(scrolled["dialogs"]["settings"]["listFirst"], 3);
    EXPECT_EQ(scrolled["focus"]["selected"], "Item 8: Türkçe") << scrolled["focus"].dump();
    const Json picked = Run("--frames 420 " + Script(script), data);
    EXPECT_EQ(picked["dialogs"]["settings"]["listOpen"], false);
    EXPECT_EQ(picked["locale"]["current"], "Turkish");
    EXPECT_EQ(picked["save"]["language"], 37);
  }
}

TEST_F(BooksReplayTest, AFreshInstallSpeaksTheDesktopsLanguageWhenItShipsATable) {
  // The env text is appended after the fixture's defaults. The second case sets both variables to
  // show that LC_ALL outranks LANG, giving German and not French. A null ownFont skips the font
  // check.
  struct Case {
    const char* env;
    const char* language;
    const char* ownFont;  // the face the language's own characters take, after the game's
  } cases[] = {{"LANG=fr_FR.UTF-8", "French", nullptr},
               {"LANG=fr_FR.UTF-8 LC_ALL=de_DE.UTF-8", "German", nullptr},
               {"LANG=ru_RU.UTF-8", "Russian", nullptr},
               {"LANG=tr_TR.UTF-8", "Turkish", nullptr},
               {"LANG=fi_FI.UTF-8", "English", nullptr},  // no Finnish table
               {"LANG=ja_JP.UTF-8", "Japanese", "Noto Sans CJK JP"},
               {"LANG=zh_CN.UTF-8", "ChineseSimplified", "Noto Sans CJK SC"},
               {"LANG=ko_KR.UTF-8", "Korean", "Noto Sans CJK KR"}};
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    // The counter gives every case an unused folder, since a language saved by an earlier case
    // would hide the one taken from the environment.
    const Json d = Run("--frames 300", "fresh-" + std::to_string(i++), c.env);
    EXPECT_EQ(d["locale"]["current"], c.language);
    if (c.ownFont) {
      // Stops the case before index 1 is read from a list that is too short.
      ASSERT_GE(d["locale"]["fonts"].size(), 2u);
      EXPECT_EQ(d["locale"]["fonts"][1], c.ownFont);
    }
  }
}

}  // namespace
}  // namespace vellaby::test
