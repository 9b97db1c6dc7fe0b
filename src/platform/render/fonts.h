#pragma once
// TrueType fonts through SDL_ttf, by name: "Quicksand-Bold" is looked for as a .ttf in the content
// folder's fonts/, then among the system's fonts. The game's font comes from scripts/setup; when
// it is missing the text falls back to DejaVu Sans, which every machine that runs the game has.
// Fonts are read-only and shared by every engine of the process; main thread only.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

typedef struct _TTF_Font TTF_Font;

namespace vellaby {

inline constexpr const char* kDefaultFont = "Quicksand-Bold";

class FontLibrary {
 public:
  static FontLibrary& Shared();
  ~FontLibrary();

  /// The file for a font name (empty: the default font), searching `contentRoot`/fonts first;
  /// the fallback font when the name is not found, or empty when no font exists at all.
  std::string Resolve(const std::string& name, const std::string& contentRoot);
  /// The font opened at a pixel size; null if the file cannot be opened.
  TTF_Font* Open(const std::string& file, int pixelSize);
  /// Size in pixels of `text` set in one block: the widest line and the height of all lines,
  /// breaking at line breaks and, with `wrapWidth` > 0, where a line grows wider.
  Vec2 Measure(const std::string& file, int pixelSize, const std::string& text, int wrapWidth);
  /// The lines `text` is set in: broken at line breaks and, with `wrapWidth` > 0, at the last
  /// space before a line grows wider (inside a word when it has none). What Measure measures.
  std::vector<std::string> WrapLines(const std::string& file, int pixelSize, const std::string& text,
                                     int wrapWidth);

  /// Text set to fit a box: its size, its lines joined by line breaks, and the block's extent.
  struct Fitted {
    int pixelSize = 0;
    std::string text;
    Vec2 extent;
  };
  /// The largest size from `maxSize` down to `minSize` at which `text` fits `boxWidth` x
  /// `boxHeight`, wrapped at the box's width when `wrap`, else on its own lines; at the floor
  /// it wraps inside the box whatever `wrap` says (and may still be too tall for it).
  Fitted Fit(const std::string& file, int maxSize, int minSize, const std::string& text,
             int boxWidth, int boxHeight, bool wrap);

 private:
  FontLibrary() = default;
  std::map<std::pair<std::string, int>, TTF_Font*> open_;
  std::map<std::string, std::string> resolved_;
  bool initFailed_ = false;
  // Engines on several threads (the solver's) lay text out at once; the fonts are shared.
  std::recursive_mutex mutex_;
};

}  // namespace vellaby
