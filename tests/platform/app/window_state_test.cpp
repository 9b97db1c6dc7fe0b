// The window's remembered geometry: written and read back, a missing or broken file gives the
// default window, and a place on no display any more is brought back on screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/app/window_state.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Checks how a window's place and size are saved, loaded and fitted to the displays present. The
// fixture gives each test an empty temporary folder and the path of the state file in it, and
// Write fills that file with text of the test's choosing. The WindowFit tests need no files: they
// pass a geometry and a list of displays to FitOnDisplays and look at what comes back.
class WindowStateTest : public ::testing::Test {
 protected:
  WindowStateTest() {
    dir = fs::temp_directory_path() / ("vellaby-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = WindowStatePath(dir.string());
  }
  ~WindowStateTest() override { fs::remove_all(dir); }
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  fs::path dir;
  std::string path;
};

TEST_F(WindowStateTest, WhatIsSavedIsReadBack) {
  // One geometry with a place, its negative y included, and one fullscreen without a place: both
  // must come back equal in every member.
  const WindowGeometry cases[] = {
      {true, 40, -20, 1600, 900, false},
      {false, 0, 0, 800, 600, true},
  };
  for (const WindowGeometry& g : cases) {
    std::string error;
    ASSERT_TRUE(SaveWindowGeometry(path, g, &error)) << error;
    EXPECT_EQ(LoadWindowGeometry(path), g);
  }
  // Once a save has succeeded, no temporary file may be left beside the real one.
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_EQ(fs::path(path).filename(), "window.json");
}

TEST_F(WindowStateTest, AMissingOrBrokenFileGivesTheDefaultWindow) {
  const WindowGeometry defaults;
  EXPECT_EQ(LoadWindowGeometry(path), defaults) << "absent";
  const char* broken[] = {
      "",                                                   // empty
      "{\"width\": 800,",                                   // cut short
      "[800, 600]",                                         // not an object
      "{\"height\": 600}",                                  // no width
      "{\"width\": \"800\", \"height\": 600}",              // a text
      "{\"width\": 0, \"height\": 600}",                    // no size
      "{\"width\": 800.5, \"height\": 600}",                // not whole
      "{\"width\": 800, \"height\": 99999999999}",          // beyond any display
      "{\"width\": 800, \"height\": 600, \"x\": 10}",       // half a position
      "{\"width\": 800, \"height\": 600, \"fullscreen\": 1}",
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    Write(text);
    // The whole geometry is compared, so one bad member refuses the entire file: a usable width of
    // 800 is not kept when the height beside it is out of range.
    EXPECT_EQ(LoadWindowGeometry(path), defaults);
  }
  Write("{\"width\": 1024, \"height\": 768, \"extra\": true}");
  EXPECT_EQ(LoadWindowGeometry(path).width, 1024) << "members it does not know are left alone";
}

TEST(WindowFit, APlaceOnNoDisplayIsBroughtBack) {
  // The displays stand side by side: the first covers x from 0 to 1920, the second from 1920 to
  // 4480.
  const std::vector<DisplayArea> two = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
  struct Case {
    const char* name;
    WindowGeometry in;
    bool moved;
  };
  // A window at x 1700 reaches to 2980 and stays. One at 5000 lies beyond 4480, one at y -2000
  // ends at -1280, and one at x -1500 ends at -220, so none of these touches a display. At y -30
  // most of the window is visible, but its top edge, where it is dragged, is not, so it is moved
  // as well.
  const Case cases[] = {
      {"on the first display", {true, 100, 100, 1280, 720, false}, false},
      {"on the second display", {true, 2200, 300, 1280, 720, false}, false},
      {"partly off the right edge, title bar still there", {true, 1700, 100, 1280, 720, false}, false},
      {"where an unplugged third display was", {true, 5000, 200, 1280, 720, false}, true},
      {"above every display", {true, 100, -2000, 1280, 720, false}, true},
      {"title bar just above the top", {true, 100, -30, 1280, 720, false}, true},
      {"far left", {true, -1500, 100, 1280, 720, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowGeometry out = FitOnDisplays(c.in, two);
    EXPECT_EQ(out.x != c.in.x || out.y != c.in.y, c.moved);
    if (c.moved) {
      // With these sizes the centred place is x = 640 / 2 = 320 and y = 360 / 2 = 180, even for a
      // window that was nearer to the second display.
      EXPECT_EQ(out.x, (1920 - 1280) / 2) << "centred on the first display";
      EXPECT_EQ(out.y, (1080 - 720) / 2);
    }
  }
}

TEST(WindowFit, SizesStayBetweenTheSmallestWindowAndTheLargestDisplay) {
  const std::vector<DisplayArea> one = {{0, 0, 1366, 768}};
  WindowGeometry big{false, 0, 0, 4000, 3000, false};
  WindowGeometry out = FitOnDisplays(big, one);
  // Width and height are limited separately, 4000 to 1366 and 3000 to 768, so the proportions may
  // change.
  EXPECT_EQ(out.width, 1366);
  EXPECT_EQ(out.height, 768);
  WindowGeometry tiny{false, 0, 0, 10, 10, false};
  out = FitOnDisplays(tiny, one);
  EXPECT_EQ(out.width, WindowGeometry::kMinWidth);
  EXPECT_EQ(out.height, WindowGeometry::kMinHeight);
  // With an empty list there is nothing to measure against, so even the default geometry must come
  // back unchanged.
  out = FitOnDisplays(WindowGeometry{}, {});
  EXPECT_EQ(out, WindowGeometry{}) << "no displays known: left as it is";
}

}  // namespace
}  // namespace vellaby::test
