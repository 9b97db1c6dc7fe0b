/*
 * Reads, writes and corrects the window's remembered geometry. Loading goes from a size-capped
 * file read through JSON parsing to range-checked members, and a failure at any step gives up the
 * whole file for the defaults, not just the bad member. Saving does the reverse through a sibling
 * temporary file. Fitting is a separate step that touches no file: loading checks only number
 * ranges, so a loaded geometry must still pass through FitOnDisplays before it is known to suit
 * the displays present.
 */
#include "platform/app/window_state.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/file_reader.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

namespace vellaby {
namespace fs = std::filesystem;

namespace {

// A few members; far more than that is no window file.
constexpr std::size_t kWindowFileCap = 64 * 1024;
// Beyond any real display, and far from overflowing an int when added up.
constexpr int kLargestCoordinate = 1 << 20;

// Leaves `out` untouched on failure. The range is checked on the wide value, before the narrowing
// cast. A number written as 1280.0 is refused, since it parses as a float.
bool ReadInt(const Json& doc, const char* key, int lo, int hi, int& out) {
  if (!doc.contains(key) || !doc[key].is_number_integer()) return false;
  const long long v = doc[key].get<long long>();
  if (v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

std::string WindowStatePath(const std::string& dataDir) {
  return (fs::path(dataDir) / "window.json").string();
}

WindowGeometry LoadWindowGeometry(const std::string& path) {
  const WindowGeometry defaults;
  auto broken = [&](const std::string& why) {
    Log::Warning("{}: {}; the window opens at {}x{}", path, why, defaults.width, defaults.height);
    return defaults;
  };
  std::string text;
  const FileRead read = ReadRegularFile(path, kWindowFileCap, text);
  if (read.failure == FileReadFailure::Missing) {
    Log::Info("{}: no window size kept yet; the window opens at {}x{}", path, defaults.width,
              defaults.height);
    return defaults;
  }
  if (!read) return broken(read.reason);
  JsonTextError error;
  std::optional<Json> doc = TryParseJson(text, &error);
  if (!doc) return broken(error.Describe());
  if (!doc->is_object()) return broken("expected an object");
  WindowGeometry g;
  if (!ReadInt(*doc, "width", 1, kLargestCoordinate, g.width) ||
      !ReadInt(*doc, "height", 1, kLargestCoordinate, g.height))
    return broken("\"width\" and \"height\" must be whole numbers of pixels");
  // Either coordinate alone makes the file broken, because ReadInt fails on the absent one; a
  // position is both or neither.
  if (doc->contains("x") || doc->contains("y")) {
    if (!ReadInt(*doc, "x", -kLargestCoordinate, kLargestCoordinate, g.x) ||
        !ReadInt(*doc, "y", -kLargestCoordinate, kLargestCoordinate, g.y))
      return broken("\"x\" and \"y\" must be whole numbers of pixels");
    g.hasPosition = true;
  }
  if (doc->contains("fullscreen")) {
    if (!(*doc)["fullscreen"].is_boolean()) return broken("\"fullscreen\" must be true or false");
    g.fullscreen = (*doc)["fullscreen"].get<bool>();
  }
  return g;
}

bool SaveWindowGeometry(const std::string& path, const WindowGeometry& g, std::string* error) {
  Json doc{{"width", g.width}, {"height", g.height}, {"fullscreen", g.fullscreen}};
  if (g.hasPosition) {
    doc["x"] = g.x;
    doc["y"] = g.y;
  }
  const std::string tmp = path + ".tmp";
  {
    // The inner scope closes the stream before the rename, which some platforms refuse on an open
    // file.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << doc.dump(1) << "\n";
    // Pushes out buffered bytes so that a full disk shows in the stream state tested next.
    out.flush();
    if (!out) {
      if (error) *error = tmp + ": cannot be written";
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = path + ": cannot be replaced: " + ec.message();
    // Reuses `ec`, so the message above has to be built first.
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

WindowGeometry FitOnDisplays(WindowGeometry g, const std::vector<DisplayArea>& displays,
                             const FrameBorders& frame) {
  const int frameW = std::max(0, frame.left) + std::max(0, frame.right);
  const int frameH = std::max(0, frame.top) + std::max(0, frame.bottom);
  // The display it is on: the one its frame overlaps most; without a position, the largest.
  const DisplayArea* on = nullptr;
  // Starting at 0 with a strict comparison means a display with no overlap is not chosen, and the
  // earlier of two equal ones wins.
  long long best = 0;
  for (const DisplayArea& d : displays) {
    long long area = static_cast<long long>(d.w) * d.h;
    if (g.hasPosition) {
      // Coordinates are bounded on loading so these int sums cannot overflow; the products are
      // taken in long long.
      const long long left = std::max(g.x - frame.left, d.x), right = std::min(g.x + g.width + frame.right, d.x + d.w);
      const long long top = std::max(g.y - frame.top, d.y), bottom = std::min(g.y + g.height + frame.bottom, d.y + d.h);
      area = right > left && bottom > top ? (right - left) * (bottom - top) : 0;
    }
    if (area > best) {
      best = area;
      on = &d;
    }
  }
  // Off every display (a monitor unplugged): back on the first, centred.
  const bool lost = g.hasPosition && !on && !displays.empty();
  if (lost) on = &displays.front();
  if (on) {
    // The minimum outranks the display: on one 300 wide the limit becomes 320, not 300.
    g.width = std::min(g.width, std::max(on->w - frameW, WindowGeometry::kMinWidth));
    g.height = std::min(g.height, std::max(on->h - frameH, WindowGeometry::kMinHeight));
  }
  g.width = std::max(g.width, WindowGeometry::kMinWidth);
  g.height = std::max(g.height, WindowGeometry::kMinHeight);
  // Without a position only the size is fitted, and x and y stay as they came.
  if (!g.hasPosition || !on) return g;
  if (lost) {
    // Centres the framed window, then steps in by the border to reach the client area. On a
    // 1920x1080 display at 0,0, a 1280x720 window with a 30 pixel top border lands at x 320, y
    // (1080 - 720 - 30) / 2 + 30 = 195.
    g.x = on->x + (on->w - g.width - frameW) / 2 + frame.left;
    g.y = on->y + (on->h - g.height - frameH) / 2 + frame.top;
    return g;
  }
  // Wholly on its display, frame included; a window larger than the display keeps its top left.
  g.x = std::max(std::min(g.x, on->x + on->w - g.width - frame.right), on->x + frame.left);
  // The outer max runs last so the top edge wins when both cannot fit. With the same display and
  // frame, y 500 becomes min(500, 360) = 360.
  g.y = std::max(std::min(g.y, on->y + on->h - g.height - frame.bottom), on->y + frame.top);
  return g;
}

}  // namespace vellaby
