// Every character of every shipped text table has a glyph in the font that draws the labels: a
// missing glyph shows as an empty box in that language only, and nobody reading English sees it.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/fonts.h"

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

TEST(LocaleGlyphs, TheLabelFontDrawsEveryCharacterOfEveryTable) {
  const std::string content = VELLABY_SOURCE_CONTENT;
  const std::string file = FontLibrary::Shared().Resolve("", content);
  ASSERT_FALSE(file.empty()) << "no font at all";
  TTF_Font* font = FontLibrary::Shared().Open(file, 32);
  ASSERT_NE(font, nullptr) << file;
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(content + "/localization")) {
    if (entry.path().extension() != ".txt") continue;
    ++tables;
    std::ifstream in(entry.path());
    std::stringstream ss;
    ss << in.rdbuf();
    for (uint32_t cp : CodePoints(ss.str())) {
      if (cp < 0x20) continue;  // line ends and tabs are the table's, not the labels'
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
          << entry.path().filename().string() << ": U+" << std::hex << cp << " in " << file;
    }
  }
  EXPECT_GE(tables, 3);
}

}  // namespace
}  // namespace vellaby::test
