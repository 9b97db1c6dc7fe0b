/*
 * Keeps the window's geometry in a small JSON file and makes a remembered one fit the displays
 * present. Loading checks each value and gives the defaults if one is wrong; saving writes a
 * temporary file and renames it over the old. FitOnDisplays touches no file: it limits the size
 * first, then judges the position using that size.
 */
#include "platform/app/window_state.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/json.h"
#include "platform/core/log.h"

namespace vellaby {
namespace fs = std::filesystem;

namespace {

// How much of the window's top edge must be on a display for the player to grab and move it.
constexpr int kGripWidth = 100, kGripHeight = 40;
// Beyond any real display, and far from overflowing an int when added up.
constexpr int kLargestCoordinate = 1 << 20;

// `out` is written only on success. A number with a fraction, even 800.0, is refused.
bool ReadInt(const Json& doc, const char* key, int lo, int hi, int& out) {
  if (!doc.contains(key) || !doc[key].is_number_integer()) return false;
  // Read wide and range-checked before narrowing: 4294967297 cut straight to an int would pass as
  // 1.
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
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    Log::Info("{}: no window size kept yet; the window opens at {}x{}", path, defaults.width,
              defaults.height);
    return defaults;
  }
  // Any fault drops the whole file: the defaults are returned, never a half-filled geometry.
  auto broken = [&](const std::string& why) {
    Log::Warning("{}: {}; the window opens at {}x{}", path, why, defaults.width, defaults.height);
    return defaults;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return broken("cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  JsonTextError error;
  std::optional<Json> doc = TryParseJson(text.str(), &error);
  if (!doc) return broken(error.Describe());
  if (!doc->is_object()) return broken("expected an object");
  WindowGeometry g;
  if (!ReadInt(*doc, "width", 1, kLargestCoordinate, g.width) ||
      !ReadInt(*doc, "height", 1, kLargestCoordinate, g.height))
    return broken("\"width\" and \"height\" must be whole numbers of pixels");
  // One coordinate alone counts as broken, since a position needs both.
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
  // Without a position the keys are left out, so the next load centres the window instead of
  // placing it at 0, 0.
  if (g.hasPosition) {
    doc["x"] = g.x;
    doc["y"] = g.y;
  }
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << doc.dump(1) << "\n";
    // Flushed before the check, so a write held in the buffer cannot fail unnoticed and then
    // replace the good file.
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
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

WindowGeometry FitOnDisplays(WindowGeometry g, const std::vector<DisplayArea>& displays) {
  int maxW = 0, maxH = 0;
  for (const DisplayArea& d : displays) {
    maxW = std::max(maxW, d.w);
    maxH = std::max(maxH, d.h);
  }
  // With no display known there is no upper limit, only the minimum below.
  if (maxW > 0 && maxH > 0) {
    // The cap is itself never below the minimum. A width of 3000 on a largest display of 1920
    // becomes 1920.
    g.width = std::min(g.width, std::max(maxW, WindowGeometry::kMinWidth));
    g.height = std::min(g.height, std::max(maxH, WindowGeometry::kMinHeight));
  }
  g.width = std::max(g.width, WindowGeometry::kMinWidth);
  g.height = std::max(g.height, WindowGeometry::kMinHeight);
  if (!g.hasPosition) return g;
  // The top edge of the window is where it is grabbed: enough of it on one display will do.
  for (const DisplayArea& d : displays) {
    // Overlap of the display with the strip along the window's top edge. On a display spanning 0
    // to 1920, a 1280 wide window at x 1800 shows 120 pixels and stays; at 1850 it shows 70 and is
    // moved. The strip's full height must be visible, so y 10 pixels above the display fails too.
    const int left = std::max(g.x, d.x), right = std::min(g.x + g.width, d.x + d.w);
    const int top = std::max(g.y, d.y), bottom = std::min(g.y + kGripHeight, d.y + d.h);
    if (right - left >= std::min(kGripWidth, g.width) && bottom - top >= kGripHeight) return g;
  }
  // Off every display: back on the first, centred.
  g.hasPosition = false;
  // With no displays the position stays dropped, and Window::Open lets SDL centre the window.
  if (!displays.empty()) {
    const DisplayArea& d = displays.front();
    g.hasPosition = true;
    // Half the spare room, counted from the display's own origin: 1280 on a 1920 wide display at 0
    // gives x 320.
    g.x = d.x + (d.w - g.width) / 2;
    g.y = d.y + (d.h - g.height) / 2;
  }
  return g;
}

}  // namespace vellaby
