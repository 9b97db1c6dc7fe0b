#pragma once
// The window's size, position and fullscreen state, kept between runs in window.json in the
// player's data folder (apart from the save record: a window is the desktop's, not the game's
// progress). A missing or broken file gives the default window, said in one log line; a
// position that is on no display any more (a monitor unplugged) is brought back on screen, and
// one partly off its display is moved wholly onto it.

#include <string>
#include <vector>

namespace vellaby {

struct WindowGeometry {
  static constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;
  static constexpr int kMinWidth = 320, kMinHeight = 180;
  /// Without a position the window opens centred.
  bool hasPosition = false;
  int x = 0, y = 0;
  int width = kDefaultWidth, height = kDefaultHeight;
  bool fullscreen = false;
  bool operator==(const WindowGeometry&) const = default;
};

/// A display's usable area in desktop coordinates.
struct DisplayArea {
  int x = 0, y = 0, w = 0, h = 0;
};

/// What the window manager adds around the client area, in pixels (all 0 without one).
struct FrameBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

/// window.json in the data folder.
std::string WindowStatePath(const std::string& dataDir);
/// The remembered geometry, or the default one (with a log line) when the file is missing or
/// broken.
WindowGeometry LoadWindowGeometry(const std::string& path);
/// Writes the geometry (through a temporary file, so a crash leaves the old one whole).
bool SaveWindowGeometry(const std::string& path, const WindowGeometry& g, std::string* error);
/// The geometry made to fit. The position is the client area's (where the game draws), as it is
/// saved; `frame` is what the window manager puts around it. The size is no smaller than the
/// minimum nor, with its frame, larger than the display. A window on a display is moved, frame
/// and all, wholly onto the one it overlaps most; one on no display is centred on the first.
WindowGeometry FitOnDisplays(WindowGeometry g, const std::vector<DisplayArea>& displays,
                             const FrameBorders& frame = {});

}  // namespace vellaby
