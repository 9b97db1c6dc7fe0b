#pragma once
// TrueType fonts through SDL_ttf, by name: "Quicksand-Bold" is looked for as a .ttf in the content
// folder's fonts/, then among the system's fonts. The game's font comes from scripts/setup; when
// it is missing the text falls back to DejaVu Sans, which every machine that runs the game has.
// Fonts are read-only and shared by every engine of the process.
//
// A text is set in a chain of faces, character by character: the label's own font first, then
// the font of the language the text is in, then every other installed font the game knows
// (DejaVu Sans for Cyrillic and Greek, Noto Sans CJK for Japanese, Chinese and Korean), so that no
// character draws as an empty box. The language's font comes before the others because Chinese
// and Japanese share code points that each draws in its own forms. A face of a font collection
// is named by its file and its index, "NotoSansCJK-Bold.ttc#2". Lines break as line_break.h says.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/system_language.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace vellaby {

inline constexpr const char* kDefaultFont = "Quicksand-Bold";

/// The language an engine's texts are in, set with its text table: its font comes second in
/// every label's chain. Unknown puts no language first.
class TextLanguage : public EngineSystem {
 public:
  explicit TextLanguage(Engine&) {}
  SystemLanguage language = SystemLanguage::Unknown;
  /// The engine's text language; Unknown when no table set one.
  static SystemLanguage Of(const Engine& engine);
};

class FontLibrary {
 public:
  static FontLibrary& Shared();
  ~FontLibrary();

  /// The file for a font name (empty: the default font), searching `contentRoot`/fonts first;
  /// the fallback font when the name is not found, or empty when no font exists at all.
  std::string Resolve(const std::string& name, const std::string& contentRoot);
  /// The font (or a collection's face, "file#index") opened at a pixel size; null if it cannot
  /// be opened.
  TTF_Font* Open(const std::string& file, int pixelSize);
  /// The faces text in `lang` is set in when its label's font is `file`, first to last.
  std::vector<std::string> Chain(const std::string& file, SystemLanguage lang);
  /// The face of the chain that draws `cp`; empty when none does.
  std::string FaceFor(const std::string& file, SystemLanguage lang, uint32_t cp);
  /// The family name of a face ("Noto Sans CJK JP"); empty when it cannot be opened.
  std::string FamilyOf(const std::string& face);

  /// Size in pixels of `text` set in one block: the widest line and the height of all lines,
  /// breaking at line breaks and, with `wrapWidth` > 0, where a line grows wider.
  Vec2 Measure(const std::string& file, int pixelSize, const std::string& text, int wrapWidth,
               SystemLanguage lang = SystemLanguage::Unknown);
  /// The lines `text` is set in: broken at line breaks and, with `wrapWidth` > 0, at the last
  /// break before a line grows wider (a space; between Chinese or Japanese characters), inside a
  /// word when it has none. What Measure measures.
  std::vector<std::string> WrapLines(const std::string& file, int pixelSize, const std::string& text,
                                     int wrapWidth, SystemLanguage lang = SystemLanguage::Unknown);
  /// `text` drawn white on clear as Measure sets it, each line aligned left (0), centred (1) or
  /// right (2) in the block; null for empty text or no font. The caller frees it.
  SDL_Surface* Render(const std::string& file, int pixelSize, const std::string& text,
                      int wrapWidth, int align, SystemLanguage lang = SystemLanguage::Unknown);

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
             int boxWidth, int boxHeight, bool wrap, SystemLanguage lang = SystemLanguage::Unknown);

 private:
  FontLibrary() = default;
  struct Block;
  /// Whether `font` has `cp`, and the script `cp` is in, not one sign of it.
  static bool Draws(TTF_Font* font, uint32_t cp);
  Block Set(const std::string& file, int pixelSize, const std::string& text, int wrapWidth,
            SystemLanguage lang);
  std::string FindFace(const char* path, const char* family);
  std::map<std::pair<std::string, int>, std::vector<std::string>> chains_;
  std::map<std::string, std::string> faces_;   // "path|family" -> face, "" when absent
  std::vector<SystemLanguage> warned_;
  std::map<std::pair<std::string, int>, TTF_Font*> open_;
  std::map<std::string, std::string> resolved_;
  bool initFailed_ = false;
  // Engines on several threads (the solver's) lay text out at once; the fonts are shared.
  std::recursive_mutex mutex_;
};

}  // namespace vellaby
