/*
 * Runs the built application as a separate process and judges it by its exit status and the PNG it
 * leaves behind. One run must succeed and give a full-size picture with many colours; another,
 * told to write to an impossible path, must fail.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/headless.h"

namespace vellaby::test {
namespace {

class ScreenshotTest : public HeadlessTest {};

// The gallery, run headless, must come out as a real picture: many colours, not one clear.
TEST_F(ScreenshotTest, AHeadlessRunWritesThePictureOfItsLastFrame) {
  std::string png = TempDir() + "/gallery.png";
  std::string cmd = std::string(VELLABY_APP_BINARY) + " --headless --content " +
                    VELLABY_SOURCE_CONTENT + " --data-dir " + TempDir() + "/data --scene-file " +
                    VELLABY_SOURCE_CONTENT + "/scenes/ui_gallery.json --frames 3 --screenshot " +
                    png + " 2>/dev/null";
  // The picture is worth loading only if the run succeeded, so a non-zero status ends the test
  // here.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  SDL_Surface* s = IMG_Load(png.c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 1920);
  EXPECT_EQ(s->h, 1080);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  std::set<uint32_t> colours;
  // Sampling every 37th row and 41st column gives 30 * 47 = 1410 pixels. Each is compared as one
  // 32-bit value, since only being different matters, not the channel order.
  for (int y = 0; y < rgba->h; y += 37)
    for (int x = 0; x < rgba->w; x += 41)
      colours.insert(*reinterpret_cast<uint32_t*>(static_cast<Uint8*>(rgba->pixels) +
                                                  y * rgba->pitch + x * 4));
  EXPECT_GT(colours.size(), 50u);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(s);

  // A screenshot that cannot be written is an error, not a silent success.
  std::string bad = std::string(VELLABY_APP_BINARY) + " --headless --data-dir " + TempDir() +
                    "/data --scene-file " + VELLABY_SOURCE_CONTENT +
                    "/scenes/ui_gallery.json --frames 1 --screenshot /nonexistent/dir/x.png 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
}

}  // namespace
}  // namespace vellaby::test
