/*
 * Pins the text form of the save record and what is accepted when it is read back. WriteSaveText
 * turns a PrefData into indented JSON with a fixed member order; ReadSaveText gives back a record
 * or nothing, with an error that names the place at fault. Tests without a fixture call these
 * functions directly, while the SaveTextTest ones go through GameData, whose LoadData replaces its
 * record only when the text reads well.
 */
#include <cmath>
#include <limits>

#include "progress/prefs.h"
#include "progress/save_record.h"
#include "progress_fixture.h"

namespace vellaby::test {
namespace {

using SaveTextTest = ProgressTest;

// First-run defaults take the player's language when its table ships, else English (10); the
// test content ships no tables.
constexpr const char* kFreshAfterInit = R"({
    "musicVol": 0.8,
    "soundVol": 1.0,
    "language": 10,
    "gameLevel": 1,
    "token": 0,
    "curThemId": 0,
    "curSkinId": 0,
    "userRated": 0,
    "highScore": 0,
    "timeActions": [],
    "themeData": [],
    "levelData": [],
    "skinData": []
})";

TEST_F(SaveTextTest, AFreshRecordAfterInitIsStoredAsExactlyThisText) {
  GameData* data = MakeGameData();
  // Nothing calls SaveData here: Init itself must fill in the defaults and store them.
  data->Init();
  EXPECT_EQ(Prefs::gameData(), kFreshAfterInit);
}

TEST(SaveText, EntriesAreWrittenInDeclaredOrderWithStarsFirstInALevel) {
  PrefData d;
  d.musicVol = 0.25f;
  // One third has no exact short form, so the text shows the rounding to seven digits.
  d.soundVol = 1.0f / 3.0f;
  d.language = 14;
  d.token = 1250;
  d.curThemId = 2;
  d.curSkinId = 5;
  d.userRated = 1;
  d.highScore = -3;
  d.timeActions = {{"daily_gift_time", "1735689600.5"}};
  d.themeData = {{"0", true}, {"1", false}};
  d.levelData = {{"0_0", true, 3}};
  d.skinData = {{"0", true}};
  EXPECT_EQ(WriteSaveText(d), R"({
    "musicVol": 0.25,
    "soundVol": 0.3333333,
    "language": 14,
    "gameLevel": 1,
    "token": 1250,
    "curThemId": 2,
    "curSkinId": 5,
    "userRated": 1,
    "highScore": -3,
    "timeActions": [
        {
            "key": "daily_gift_time",
            "value": "1735689600.5"
        }
    ],
    "themeData": [
        {
            "id": "0",
            "unlocked": 1
        },
        {
            "id": "1",
            "unlocked": 0
        }
    ],
    "levelData": [
        {
            "stars": 3,
            "id": "0_0",
            "unlocked": 1
        }
    ],
    "skinData": [
        {
            "id": "0",
            "unlocked": 1
        }
    ]
})");
}

TEST(SaveText, FloatsHaveSevenDigitsAtMostAndAlwaysAPointOrExponent) {
  // There is no fixture here, so the test needs a capture of its own to count warnings.
  LogCapture log;
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.8f, "0.8"},          {1.0f, "1.0"},
               {0.0f, "0.0"},          {-0.0f, "-0.0"},
               {0.1f, "0.1"},          {-2.5f, "-2.5"},
               {100.0f, "100.0"},      {1234567.0f, "1234567.0"},
               {12345678.0f, "1.234568e+07"}, {1e-5f, "1e-05"},
               {0.00012345678f, "0.0001234568"}, {3.4028235e38f, "3.402823e+38"},
               {std::numeric_limits<float>::quiet_NaN(), "0.0"},
               {std::numeric_limits<float>::infinity(), "0.0"}};
  // 1234567 still fits seven digits, but 12345678 is rounded and gets an exponent, as does 1e-5,
  // while 0.00012345678 stays plain. The largest float is rounded down to 3.402823e+38, so its
  // text is still in range when read back.
  for (auto c : cases) EXPECT_EQ(FormatSaveFloat(c.value), c.text) << c.value;
  // NaN and infinity are each written as 0.0 with one warning.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "a number JSON cannot hold is reported";
}

TEST(SaveText, WhatIsWrittenReadsBackTheSame) {
  PrefData d;
  d.musicVol = 0.123456789f;
  d.soundVol = 0.5f;
  d.token = 2147483647;
  // The literal 2147483648 does not fit an int, so the smallest value is reached by subtraction.
  d.highScore = -2147483647 - 1;
  d.timeActions = {{"a_time", "0"}, {"quote \" back\\slash\n tab\t é 🏹", "\x01"}};
  d.themeData = {{"0", true}, {"1", false}, {"2", false}};
  // Thirty levels, theme by theme, with l % 4 running through all star counts from 0 to 3.
  for (int t = 0; t < 3; ++t)
    for (int l = 0; l < 10; ++l) d.levelData.emplace_back(ThemeShop::LevelId(l, t), l < 3, l % 4);
  d.skinData = {{"0", true}, {"5", false}};
  auto back = ReadSaveText(WriteSaveText(d));
  ASSERT_TRUE(back);
  d.musicVol = 0.1234568f;  // the text keeps seven digits
  EXPECT_EQ(*back, d);
}

TEST(SaveText, MembersTheTextLacksTakeABareRecordsValues) {
  auto d = ReadSaveText(R"({"token": 40, "themeData": [{"id": "0", "unlocked": 1}],
                            "MusicVol": 0.5, "unknown": {"deep": [1, 2]}})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->token, 40);
  // A gameLevel missing from the text is 0, unlike the 1 that a PrefData made in code starts with.
  EXPECT_EQ(d->gameLevel, 0);
  EXPECT_EQ(d->musicVol, 0.0f) << "names are compared case-sensitively";
  EXPECT_EQ(d->soundVol, 0.0f);
  EXPECT_EQ(d->themeData, (std::vector<BaseItemPref>{{"0", true}}));
  EXPECT_TRUE(d->skinData.empty());
  EXPECT_TRUE(d->levelData.empty());

  auto entry = ReadSaveText(R"({"levelData": [{"id": "4_0"}, {"stars": 2}]})");
  ASSERT_TRUE(entry);
  // An incomplete entry is kept with zeroes for what it lacks; it is neither dropped nor a reason
  // to refuse the text.
  EXPECT_EQ(entry->levelData, (std::vector<LevelPref>{{"4_0", false, 0}, {"", false, 2}}));
}

TEST(SaveText, EitherKindOfNumberIsTakenForEitherMember) {
  auto d = ReadSaveText(R"({"musicVol": 1, "soundVol": 0.5, "token": 30.0, "language": 7.9,
                            "highScore": -2.5, "levelData": [{"stars": 3.0, "unlocked": 1.0}]})");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->musicVol, 1.0f);
  EXPECT_EQ(d->soundVol, 0.5f);
  EXPECT_EQ(d->token, 30);
  EXPECT_EQ(d->language, 7);
  // Fractions are cut toward zero: 7.9 gives 7 and -2.5 gives -2, where rounding down would give
  // -3.
  EXPECT_EQ(d->highScore, -2);
  EXPECT_EQ(d->levelData.at(0).stars, 3);
  EXPECT_EQ(d->levelData.at(0).unlocked, 1);
}

// Range errors name the member: 3000000000 exceeds an int and 1e300 a float. 1e400 exceeds even a
// double, so parsing itself fails and reports a position. In the nesting case the object is level
// 1, so 255 brackets reach level 256 and the next one is too deep; after the six characters before
// the first bracket, it stands in column 6 + 256 = 262.
TEST(SaveText, ATextThatIsNoRecordSaysWhichMember) {
  struct Case {
    std::string text;
    const char* named;
  } cases[] = {
      {"{\"token\": 12", "not valid JSON"},
      {"[1, 2]", "not an object"},
      {"\"text\"", "not an object"},
      {R"({"token": "many"})", "\"token\""},
      {R"({"token": 3000000000})", "\"token\""},
      {R"({"curThemId": -1e12})", "\"curThemId\""},
      {R"({"musicVol": 1e300})", "\"musicVol\""},
      {R"({"musicVol": true})", "\"musicVol\""},
      {R"({"themeData": {}})", "\"themeData\""},
      {R"({"skinData": [1]})", "\"skinData[0]\""},
      {R"({"levelData": [{"stars": 1}, {"stars": "3"}]})", "\"levelData[1].stars\""},
      {R"({"timeActions": [{"key": 5}]})", "\"timeActions[0].key\""},
      {R"({"token": 1e400})", "at line 1, column 11: the number 1e400 is too large"},
      {"{\"x\": " + std::string(50000, '[') + std::string(50000, ']') + "}",
       "at line 1, column 262: nested more than 256 lists or objects deep"},
  };
  for (auto c : cases) {
    std::string error;
    EXPECT_FALSE(ReadSaveText(c.text, &error)) << c.text.substr(0, 80);
    // Only a fragment is matched, so the wording around the named place is free to change.
    EXPECT_NE(error.find(c.named), std::string::npos) << c.text.substr(0, 80) << " -> " << error;
  }
}

TEST_F(SaveTextTest, LoadDataKeepsTheRecordWhenTheTextIsEmptyOrBroken) {
  GameData* data = LoadedGameData();
  data->prefData.token = 77;
  data->prefData.levelData = {{"0_0", true, 2}};
  PrefData before = data->prefData;

  data->LoadData("");
  EXPECT_EQ(data->prefData, before);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);

  // The token is valid and comes first, yet it must not be applied: a text is taken whole or not
  // at all. The warning names entry 1, not the null in entry 0.
  data->LoadData(R"({"token": 5, "levelData": [{"stars": null}, {"stars": []}]})");
  EXPECT_EQ(data->prefData, before);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("levelData[1].stars"));
}

TEST_F(SaveTextTest, ATextWithoutSkinDataLoadsWithAnEmptyListThatLaterUpdatesUse) {
  GameData* data = LoadedGameData();
  data->prefData.skinData = {{"0", true}};
  data->LoadData(R"({"musicVol": 0.5, "token": 9})");
  EXPECT_EQ(data->prefData.token, 9);
  // The skin set above is gone because a text that reads well replaces the whole record; nothing
  // is merged. GetItemPref answers null for an unknown id, and UpdateItemPref adds the entry when
  // it is missing.
  EXPECT_EQ(GameData::GetItemPref(data->prefData.skinData, "0"), nullptr);
  GameData::UpdateItemPref(data->prefData.skinData, "3", true);
  EXPECT_EQ(data->prefData.skinData, (std::vector<BaseItemPref>{{"3", true}}));
}

}  // namespace
}  // namespace vellaby::test
