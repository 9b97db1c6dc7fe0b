// How text is set: where lines may break in each script, the lines a width gives, the face each
// character is drawn in, and that what is drawn is the size that was measured.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/system_language.h"
#include "platform/render/fonts.h"
#include "platform/render/line_break.h"

namespace vellaby::test {
namespace {

// A text with "|" where a line may start, and the text without the marks.
struct Marked {
  std::string text;
  std::vector<size_t> breaks;
};
Marked Unmark(const std::string& marked) {
  Marked m;
  for (char c : marked) {
    if (c == '|') m.breaks.push_back(m.text.size());
    else m.text += c;
  }
  return m;
}

TEST(LineBreak, EachScriptBreaksWhereItsReadersExpect) {
  const char* cases[] = {
      // Latin, Cyrillic, Greek and Korean break after spaces only.
      "Play |again |now",
      "Вернуться |в |меню",
      "레벨을 |나갈까요?",
      "{0} |님이 |합류했어요!",
      // A space before a closing mark keeps the mark on its word's line.
      "Bonjour !",
      // Japanese and Chinese break between characters...
      "拉|开|弓，|射|断|绳。",
      "星|を|3|つ",
      "Enter|で|プ|レ|イ",
      // ...but no line starts with a closing mark, a small kana or the long vowel mark, and
      // none ends with an opening mark.
      "ゲー|ム|を|は|じ|め|る",
      "「は|い」|と|言っ|た。",
      "デー|タ|（{folder}）|で",
      "ご|ほ|う|び|ゲッ|ト！",
      "読|み|込|み|中...",
      "《暮|影》|来|了",
  };
  for (const char* c : cases) {
    Marked m = Unmark(c);
    EXPECT_EQ(BreakOffsets(m.text), m.breaks) << c;
  }
}

class TextSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    file = FontLibrary::Shared().Resolve("", VELLABY_SOURCE_CONTENT);
    ASSERT_FALSE(file.empty());
  }
  int Width(const std::string& s, SystemLanguage lang) {
    return static_cast<int>(FontLibrary::Shared().Measure(file, kSize, s, 0, lang).x);
  }
  static constexpr int kSize = 32;
  std::string file;
};

TEST_F(TextSetting, WrappedCjkLinesFitAndKeepThePunctuationRules) {
  struct Case {
    SystemLanguage lang;
    const char* text;
  } cases[] = {
      {SystemLanguage::Japanese, "射手から離れる向きにドラッグしてねらい、はなすと発射。矢でロープを切って、みんなを助けよう！"},
      {SystemLanguage::Japanese, "このプレイヤーのデータ（{folder}）で、別のVellabyが開いています。"},
      {SystemLanguage::ChineseSimplified, "从弓箭手身边向外拖动来瞄准，松开即可放箭。用箭射断绳子，把大家都救下来！"},
      {SystemLanguage::ChineseSimplified, "另一个 Vellaby 正在使用这位玩家的数据（{folder}）。请先关闭它，再重新启动。"},
  };
  for (const Case& c : cases) {
    const int whole = Width(c.text, c.lang);
    // Each width holds the longest run that cannot break ("（{folder}）").
    for (int width : {kSize * 7 + 5, kSize * 9, kSize * 13 + 3, whole / 2, whole / 3}) {
      SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(width));
      std::vector<std::string> lines = FontLibrary::Shared().WrapLines(file, kSize, c.text, width, c.lang);
      ASSERT_GT(lines.size(), 1u);
      for (size_t i = 0; i < lines.size(); ++i) {
        const CodePoints cp = DecodeUtf8(lines[i]);
        ASSERT_FALSE(cp.cps.empty()) << "line " << i;
        EXPECT_LE(Width(lines[i], c.lang), width) << lines[i];
        if (i > 0) {
          EXPECT_FALSE(NoLineStart(cp.cps.front())) << "starts a line: " << lines[i];
        }
        if (i + 1 < lines.size()) {
          EXPECT_FALSE(NoLineEnd(cp.cps.back())) << "ends a line: " << lines[i];
        }
        // A Chinese or Japanese line is filled: it could not have taken the next one's first
        // character.
        if (i + 1 < lines.size() && BreaksBetweenCharacters(cp.cps.back())) {
          const CodePoints next = DecodeUtf8(lines[i + 1]);
          std::string longer = lines[i] + lines[i + 1].substr(0, next.starts[1]);
          if (next.cps.size() > 1 && MayBreakBetween(next.cps[0], next.cps[1])) {
            EXPECT_GT(Width(longer, c.lang), width) << "room left on: " << lines[i];
          }
        }
      }
      std::string spaced;
      for (size_t i = 0; i < lines.size(); ++i) {
        spaced += lines[i];
        if (i + 1 < lines.size() && std::string(c.text).substr(spaced.size(), 1) == " ") spaced += ' ';
      }
      EXPECT_EQ(spaced, c.text);
    }
  }
}

TEST_F(TextSetting, KoreanWrapsAtSpacesOnly) {
  const std::string text = "화살에 맞은 양은 달아나다가 물건을 넘어뜨릴 수 있어요.";
  const int width = Width(text, SystemLanguage::Korean) / 2;
  std::vector<std::string> lines = FontLibrary::Shared().WrapLines(file, kSize, text, width, SystemLanguage::Korean);
  ASSERT_GE(lines.size(), 2u);
  std::string spaced;
  for (const std::string& l : lines) {
    EXPECT_LE(Width(l, SystemLanguage::Korean), width) << l;
    EXPECT_NE(l.front(), ' ');
    EXPECT_NE(l.back(), ' ');
    spaced += (spaced.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(spaced, text);  // every break fell on a space
}

TEST_F(TextSetting, EachCharacterTakesTheFirstFaceOfItsChainThatDrawsIt) {
  struct Case {
    SystemLanguage lang;
    uint32_t cp;
    const char* family;
  } cases[] = {
      {SystemLanguage::English, 'A', "Quicksand"},
      {SystemLanguage::Polish, 0x0142, "Quicksand"},           // ł
      {SystemLanguage::Turkish, 0x011F, "Quicksand"},          // ğ
      {SystemLanguage::Russian, 0x0416, "DejaVu Sans"},        // Ж
      {SystemLanguage::Greek, 0x03A9, "DejaVu Sans"},          // Ω
      {SystemLanguage::Greek, 0x03C0, "DejaVu Sans"},          // π: the game's font has it alone
      {SystemLanguage::Japanese, 'A', "Quicksand"},            // the game's own font first
      {SystemLanguage::Japanese, 0x76F4, "Noto Sans CJK JP"},  // 直 in its Japanese form
      {SystemLanguage::ChineseSimplified, 0x76F4, "Noto Sans CJK SC"},
      {SystemLanguage::Korean, 0xD55C, "Noto Sans CJK KR"},    // 한
      {SystemLanguage::English, 0x3042, "Noto Sans CJK SC"},   // あ: no language, the others' order
      {SystemLanguage::Unknown, 0x0416, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    const std::string face = FontLibrary::Shared().FaceFor(file, c.lang, c.cp);
    EXPECT_EQ(FontLibrary::Shared().FamilyOf(face), c.family)
        << LanguageName(c.lang) << " U+" << std::hex << c.cp << " in " << face;
  }
}

TEST_F(TextSetting, WhatIsDrawnIsTheSizeThatWasMeasured) {
  struct Case {
    SystemLanguage lang;
    const char* text;
    int wrap;
  } cases[] = {
      {SystemLanguage::English, "Draw the bow, cut the ropes,\nbring everyone home.", 0},
      {SystemLanguage::Japanese, "Enterでプレイ  ·  F11で全画面", 0},
      {SystemLanguage::Japanese, "矢の数には限りがあります。なくなるとレベル失敗です。", kSize * 7},
      {SystemLanguage::ChineseSimplified, "高山之上，有绳索、寒冰和狂风。", kSize * 5},
      {SystemLanguage::Korean, "남은 화살과 시간은 사라져요.", kSize * 6},
      {SystemLanguage::Russian, "Уровень пройден!", 0},
  };
  for (const Case& c : cases)
    for (int align : {0, 1, 2}) {
      SCOPED_TRACE(c.text);
      const Vec2 size = FontLibrary::Shared().Measure(file, kSize, c.text, c.wrap, c.lang);
      SDL_Surface* s = FontLibrary::Shared().Render(file, kSize, c.text, c.wrap, align, c.lang);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->w, static_cast<int>(size.x));
      EXPECT_EQ(s->h, static_cast<int>(size.y));
      // Ink in every line's band: a line of missing faces would be blank or boxes.
      const auto lines = FontLibrary::Shared().WrapLines(file, kSize, c.text, c.wrap, c.lang);
      const int band = s->h / static_cast<int>(lines.size());
      SDL_LockSurface(s);
      for (size_t l = 0; l < lines.size(); ++l) {
        int ink = 0;
        for (int y = static_cast<int>(l) * band; y < static_cast<int>(l + 1) * band; ++y)
          for (int x = 0; x < s->w; ++x)
            ink += (static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] >> 24) > 128;
        EXPECT_GT(ink, kSize * 2) << "line " << l;
      }
      SDL_UnlockSurface(s);
      SDL_FreeSurface(s);
    }
}

}  // namespace
}  // namespace vellaby::test
