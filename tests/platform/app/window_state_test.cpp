// The window's remembered geometry: written and read back, a missing, broken or odd file gives
// the default window, and a place off its display is brought wholly onto one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/app/window_state.h"
#include "platform/core/log.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

// Exercises the window geometry file and the fitting of a window onto the displays. The fixture
// gives each file test an empty folder named after the process and the path the geometry is kept
// at; tests put a geometry there by saving it or by writing raw text, then load it and compare the
// whole value. Loading reports no failure to its caller: a rejected file shows as a default
// geometry, in some cases with a warning too. The fitting tests touch no file and pass displays,
// frame and geometry straight in.
class WindowStateTest : public ::testing::Test {
 protected:
  WindowStateTest() {
    dir = fs::temp_directory_path() / ("vellaby-window-" + std::to_string(getpid()));
    // The name repeats when a process id is reused, so leftovers of a run that never reached its
    // destructor are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = WindowStatePath(dir.string());
  }
  ~WindowStateTest() override { fs::remove_all(dir); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the caller loads it.
  void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  fs::path dir;
  std::string path;
};

TEST_F(WindowStateTest, WhatIsSavedIsReadBack) {
  // The first case has a negative y, which must survive because a display can lie above the
  // origin; the second has no position. It is saved over the first, so replacing an existing file
  // is covered as well.
  const WindowGeometry cases[] = {
      {true, 40, -20, 1600, 900, false},
      {false, 0, 0, 800, 600, true},
  };
  for (const WindowGeometry& g : cases) {
    std::string error;
    ASSERT_TRUE(SaveWindowGeometry(path, g, &error)) << error;
    EXPECT_EQ(LoadWindowGeometry(path), g);
  }
  // Neither save may leave its temporary neighbour behind in the folder.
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
    EXPECT_EQ(LoadWindowGeometry(path), defaults);
  }
  Write("{\"width\": 1024, \"height\": 768, \"extra\": true}");
  EXPECT_EQ(LoadWindowGeometry(path).width, 1024) << "members it does not know are left alone";
}

TEST_F(WindowStateTest, AFileThatIsNoPlainFileGivesTheDefaultWindowAtOnce) {
  // Each of these once ate memory without end, blocked the start for ever or read as bad JSON.
  struct Case {
    const char* name;
    // Held as a function so that each obstacle is created only when its turn comes, since all of
    // them use the same path.
    std::function<void()> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }, "not a regular file (a character device)"},
      {"a FIFO with no writer", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "not a regular file (a FIFO)"},
      {"a folder", [&] { fs::create_directory(path); }, "not a regular file (a folder)"},
      {"far too large", [&] { Write("{\"width\": 800, \"height\": 600, \"pad\": \"" + std::string(100000, ' ') + "\"}"); },
       "larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Creating a link, FIFO or folder fails where something already exists. This removes a folder
    // as well as a file, and for a link only the link itself, not its target.
    fs::remove_all(path);
    c.make();
    // A fresh capture for each case, so the count of exactly one warning below belongs to this
    // load alone.
    LogCapture log;
    EXPECT_EQ(LoadWindowGeometry(path), WindowGeometry{});
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(c.reason));
  }
}

TEST(WindowFit, TheWindowEndsWhollyOnTheDisplayItIsOn) {
  const std::vector<DisplayArea> two = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
  // A frame as window managers draw it: a title bar and thin edges around the client area.
  const FrameBorders titled{20, 1, 1, 1};
  const std::vector<DisplayArea> laptop = {{0, 0, 1280, 800}};
  struct Case {
    const char* name;
    std::vector<DisplayArea> displays;
    FrameBorders frame;
    WindowGeometry in;
    int x, y, w, h;
  };
  // Overlap decides the display: x 1700 with width 1280 covers 220 columns of the first and 1060
  // of the second, so the window moves to 1920. A window touching no display is centred on the
  // first, (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180. With a frame, the lowest y is 800 -
  // 1 - 720 = 79, and the lost window is centred by its outer height of 621: (800 - 621) / 2 = 89,
  // plus the 20 of title bar gives 109.
  const Case cases[] = {
      {"on the first display", two, {}, {true, 100, 100, 1280, 720, false}, 100, 100, 1280, 720},
      {"on the second display", two, {}, {true, 2200, 300, 1280, 720, false}, 2200, 300, 1280, 720},
      {"mostly on the second: onto it", two, {}, {true, 1700, 100, 1280, 720, false}, 1920, 100, 1280, 720},
      {"off the bottom of the first", two, {}, {true, 100, 900, 1280, 720, false}, 100, 360, 1280, 720},
      {"title bar just above the top", two, {}, {true, 100, -30, 1280, 720, false}, 100, 0, 1280, 720},
      {"where an unplugged third display was", two, {}, {true, 5000, 200, 1280, 720, false}, 320, 180, 1280, 720},
      {"above every display", two, {}, {true, 100, -2000, 1280, 720, false}, 320, 180, 1280, 720},
      {"far left", two, {}, {true, -1500, 100, 1280, 720, false}, 320, 180, 1280, 720},
      // The client area is kept; the frame around it must fit on the display too.
      {"framed, at the display's corner", laptop, titled, {true, 0, 0, 800, 600, false}, 1, 20, 800, 600},
      {"framed, bottom edge off the screen", laptop, titled, {true, 10, 200, 1000, 720, false}, 10, 79, 1000, 720},
      {"framed, as wide as the display", laptop, titled, {true, 0, 20, 1280, 720, false}, 1, 20, 1278, 720},
      {"framed, lost: centred frame and all", laptop, titled, {true, 9000, 0, 800, 600, false}, 240, 109, 800, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowGeometry out = FitOnDisplays(c.in, c.displays, c.frame);
    EXPECT_TRUE(out.hasPosition);
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.y, c.y);
    EXPECT_EQ(out.width, c.w);
    EXPECT_EQ(out.height, c.h);
  }
}

TEST(WindowFit, SizesStayBetweenTheSmallestWindowAndTheLargestDisplay) {
  const std::vector<DisplayArea> one = {{0, 0, 1366, 768}};
  // No position is given, so only the size is under test: 4000 x 3000 shrinks to the display's
  // 1366 x 768.
  WindowGeometry big{false, 0, 0, 4000, 3000, false};
  WindowGeometry out = FitOnDisplays(big, one);
  EXPECT_EQ(out.width, 1366);
  EXPECT_EQ(out.height, 768);
  WindowGeometry tiny{false, 0, 0, 10, 10, false};
  out = FitOnDisplays(tiny, one);
  EXPECT_EQ(out.width, WindowGeometry::kMinWidth);
  EXPECT_EQ(out.height, WindowGeometry::kMinHeight);
  out = FitOnDisplays(WindowGeometry{}, {});
  EXPECT_EQ(out, WindowGeometry{}) << "no displays known: left as it is";
}

}  // namespace
}  // namespace vellaby::test
