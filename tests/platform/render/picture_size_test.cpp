/*
 * Checks the pixel size read from the header of an SVG or PNG file, and that a header without a
 * usable size is refused with a message saying why. For SVG the judge is SDL_image: Svg builds a
 * small file, ReadSvgSize reads its header, and Rasterised draws the same bytes for comparison.
 * The shipped sprites go through the same comparison. PNG headers are written out as raw bytes and
 * never drawn here, so their expected sizes stand in the tests.
 */
#include "platform/render/picture_size.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace vellaby::test {
namespace {

std::string Svg(const std::string& attributes, const std::string& before = "") {
  return before + R"(<svg xmlns="http://www.w3.org/2000/svg" )" + attributes +
         R"(><rect x="2" y="3" width="7" height="9" fill="red"/></svg>)";
}

/// The size the rasteriser gives the file at its natural size; nothing when it does not draw.
std::optional<PictureSize> Rasterised(const std::string& file) {
  // The stream reads the string's own bytes without copying them, so the file must outlive it.
  // IMG_LoadSVG_RW leaves the stream open, hence the close by hand, done before the null check so
  // that a failed load closes it too.
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  SDL_Surface* s = IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  if (!s) return std::nullopt;
  PictureSize size{s->w, s->h};
  SDL_FreeSurface(s);
  return size;
}

struct SizeCase {
  const char* attributes;
  PictureSize size;
};

TEST(SvgSize, TheHeaderGivesTheSizeTheRasteriserDraws) {
  // Physical units come down to 96 dots per inch and then round up: 2cm is 2 / 2.54 * 96 = 75.6,
  // so 76, and 10mm is 37.8, so 38.
  const SizeCase cases[] = {
      {R"(width="100" height="50")", {100, 50}},
      {R"(width="10.5" height="20.2")", {11, 21}},  // fractions round up, as the picture does
      {R"(width="10.5px" height="20.2px")", {11, 21}},
      {R"(width="1in" height="2cm")", {96, 76}},  // 96 dots per inch
      {R"(width="72pt" height="6pc")", {96, 96}},
      {R"(width="25.4mm" height="10mm")", {96, 38}},
      {R"(width="1e2" height="5E1")", {100, 50}},
      {R"(width='30' height='40')", {30, 40}},
      {R"(viewBox="0 0 30 40")", {30, 40}},
      {R"(viewBox="5,5,30.5,40.2")", {31, 41}},
      {R"(width="100%" height="50%" viewBox="0 0 30 40")", {30, 40}},  // relative: the viewBox
      {R"(width="64" viewBox="0 0 32 16")", {64, 16}},  // side by side, not by the box's shape
      {R"(width="64" height="64" viewBox="0 0 32 16")", {64, 64}},
      {R"(width="30" height="40" viewBox="0 0 0 0")", {30, 40}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.attributes);
    std::string file = Svg(c.attributes);
    std::string error;
    auto size = ReadSvgSize(file, &error);
    ASSERT_TRUE(size) << error;
    EXPECT_EQ(*size, c.size);
    // Drawing the same bytes ties the table to the rasteriser: a wrong expectation fails here even
    // if the reader agrees with it.
    auto drawn = Rasterised(file);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(*drawn, *size) << "the rasteriser disagrees";
  }
}

TEST(SvgSize, WhatComesBeforeTheSvgElementIsPassedOver) {
  // The comment carries a decoy size of 1x1, and the DOCTYPE has a ">" inside a quoted entity, so
  // stopping at the first ">" would end it too early.
  const char* prologs[] = {
      "\xEF\xBB\xBF",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
      "<!-- width=\"1\" height=\"1\" -->\n",
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" [ <!ENTITY a \"<b>\"> ]>\n",
  };
  for (const char* prolog : prologs) {
    SCOPED_TRACE(prolog);
    std::string error;
    auto size = ReadSvgSize(Svg(R"(width="12" height="8")", prolog), &error);
    ASSERT_TRUE(size) << error;
    EXPECT_EQ(*size, (PictureSize{12, 8}));
  }
}

// The file is a std::string because the PNG cases hold zero bytes, which would cut a C string
// short. The other field is only a fragment the message must contain.
struct ErrorCase {
  std::string file;
  const char* says;
};

TEST(SvgSize, AHeaderWithoutAUsableSizeIsRefusedSayingWhy) {
  // When both sides are unusable, the width is the one reported.
  const ErrorCase cases[] = {
      {Svg(""), "gives no width"},  // the rasteriser would guess from the drawing
      {Svg(R"(width="30")"), "gives no height"},
      {Svg(R"(width="2em" height="3ex")"), "gives no width"},
      {Svg(R"(width="0" height="0")"), "gives no width"},
      {Svg(R"(width="-5" height="10")"), "width is negative"},
      {Svg(R"(viewBox="0 0 -4 10")"), "negative size"},
      {Svg(R"(width="1e9" height="5")"), "too large"},
      {"", "no <svg> element"},
      {"plain text", "does not start with markup"},
      {"<html><svg width=\"3\" height=\"3\"/></html>", "first element is <html>"},
      {"<svg width=\"3\" height=\"3\"", "not closed"},
      {"<svg width=3 height=3>", "no quoted value"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::string error;
    EXPECT_FALSE(ReadSvgSize(c.file, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(SvgSize, EveryShippedSpriteMeasuresAsItDraws) {
  // Sprite sizes decide layouts and bodies: a header read otherwise than the rasteriser reads
  // it would move the game.
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::string(VELLABY_SOURCE_CONTENT) + "/sprites")) {
    if (entry.path().extension() != ".svg") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto size = ReadSvgSize(text.str(), &error);
    ASSERT_TRUE(size) << error;
    // Both sides are optionals, so a sprite that does not draw fails here as well.
    EXPECT_EQ(Rasterised(text.str()), size);
    ++checked;
  }
  // Without this, a folder with no sprites in it would pass.
  EXPECT_GT(checked, 20);
}

TEST(PngSize, TheHeaderGivesTheSizeAndAnythingElseIsRefused) {
  // The length is explicit because of the zero bytes: 8 of signature, 4 of chunk length, 4 of
  // chunk type, then 4 each for width and height, high byte first. 0x012c is 300.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x2c\0\0\0\x07", 24);
  std::string error;
  auto size = ReadPngSize(png, &error);
  ASSERT_TRUE(size) << error;
  EXPECT_EQ(*size, (PictureSize{300, 7}));
  size = ReadPngSize(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x10\0\0\0\x10\0", 24), &error);
  EXPECT_EQ(size, (PictureSize{4096, 4096})) << "the largest picture there may be";

  // The limit is on the area: 4096x4096 just passes above, while 4097x4096 is 4096 pixels over.
  // Cutting the header to 20 bytes loses the height.
  const ErrorCase cases[] = {
      {"GIF89a", "not a PNG"},
      {png.substr(0, 20), "damaged"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\x07", 24), "size 0x7"},
      // A few bytes claiming 40000x40000 would have the decoder allocate 6 GB: refused by area,
      // though each side is well under the largest side an SVG may give.
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x9c\x40\0\0\x9c\x40", 24),
       "it is 40000x40000 pixels; a PNG picture may have at most 16777216 (4096x4096)"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x10\x01\0\0\x10\0", 24), "4097x4096"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_FALSE(ReadPngSize(c.file, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vellaby::test
