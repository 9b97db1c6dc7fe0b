/*
 * Finds font files, picks a face for each character, breaks text into lines, and measures or draws
 * them with SDL_ttf. Resolve turns a name into a file, Chain lists that file and its fallback
 * faces for a language, and Set lays text out as a Block. WrapLines, Measure and Render read that
 * Block, and Fit repeats the layout at different sizes to find one for a box. Lookups and open
 * fonts are cached in members under one mutex; methods that hold it call others that lock it
 * again, so it has to allow repeated locking by one thread.
 */
#include "platform/render/fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/run_arena.h"
#include "platform/render/line_break.h"

namespace vellaby {
namespace fs = std::filesystem;

namespace {

const char* const kSystemFontDirs[] = {
    "/usr/share/fonts/truetype/quicksand", "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype", "/usr/local/share/fonts"};
const char* const kFallbackFonts[] = {"DejaVuSans-Bold", "DejaVuSans"};

// The fonts a chain draws on, where Debian installs them; a collection's face by its family.
struct KnownFace {
  const char* path;
  const char* family;  // null for a file of one face
};
constexpr const char* kNotoBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr const char* kNotoRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
// Order is preference: Chain takes the first face of a list that is installed, so Regular serves
// only where Bold is absent.
const KnownFace kDejaVu[] = {{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", nullptr},
                             {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", nullptr}};
const KnownFace kJapanese[] = {{kNotoBold, "Noto Sans CJK JP"}, {kNotoRegular, "Noto Sans CJK JP"}};
const KnownFace kSimplified[] = {{kNotoBold, "Noto Sans CJK SC"}, {kNotoRegular, "Noto Sans CJK SC"}};
const KnownFace kTraditional[] = {{kNotoBold, "Noto Sans CJK TC"}, {kNotoRegular, "Noto Sans CJK TC"}};
const KnownFace kKorean[] = {{kNotoBold, "Noto Sans CJK KR"}, {kNotoRegular, "Noto Sans CJK KR"}};
// Smaller fonts that draw Han, kana and Hangul, for a machine without Noto.
const KnownFace kOtherCjk[] = {{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", nullptr},
                               {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf", nullptr}};

// A view of one of the static tables above; it owns nothing, so the array has to outlive it.
struct Faces {
  const KnownFace* begin;
  size_t count;
  template <size_t N>
  constexpr Faces(const KnownFace (&f)[N]) : begin(f), count(N) {}
};

// The fonts for a language's own script, tried before the others; none for the languages the
// game's font draws whole.
std::vector<Faces> LanguageFaces(SystemLanguage lang) {
  switch (lang) {
    case SystemLanguage::Japanese: return {kJapanese};
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified: return {kSimplified};
    case SystemLanguage::ChineseTraditional: return {kTraditional};
    case SystemLanguage::Korean: return {kKorean};
    case SystemLanguage::Russian:
    case SystemLanguage::Ukrainian:
    case SystemLanguage::Belarusian:
    case SystemLanguage::Bulgarian:
    case SystemLanguage::SerboCroatian:
    case SystemLanguage::Greek: return {kDejaVu};
    default: return {};
  }
}

// The content root's own fonts come before the system's, and .ttf before .otf within a directory.
// Subdirectories are not searched. With the error code passed in, an unreadable path counts as a
// miss instead of throwing. An empty result means not found.
std::string FindFile(const std::string& name, const std::string& contentRoot) {
  std::error_code ec;
  std::vector<fs::path> dirs;
  if (!contentRoot.empty()) dirs.push_back(fs::path(contentRoot) / "fonts");
  for (const char* d : kSystemFontDirs) dirs.emplace_back(d);
  for (const auto& d : dirs)
    for (const char* ext : {".ttf", ".otf"}) {
      fs::path p = d / (name + ext);
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  return {};
}

std::vector<std::string> SplitLines(const std::string& text) {
  // Starting with one line makes empty text a single blank line, and "a\n" the two lines "a" and
  // "".
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

}  // namespace

FontLibrary& FontLibrary::Shared() {
  static FontLibrary library;
  return library;
}

FontLibrary::~FontLibrary() {
  // Fonts have to be closed before TTF_Quit. A null entry is a font that failed to open.
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  if (TTF_WasInit()) TTF_Quit();
}

std::string FontLibrary::Resolve(const std::string& requested, const std::string& contentRoot) {
  std::lock_guard lock(mutex_);
  std::string name = requested.empty() ? kDefaultFont : requested;
  // The content root is part of the key because the same name may lead to another file under
  // another root.
  std::string key = contentRoot + "|" + name;
  if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;
  std::string file = FindFile(name, contentRoot);
  if (file.empty()) {
    for (const char* f : kFallbackFonts)
      if (!(file = FindFile(f, contentRoot)).empty()) break;
    if (file.empty()) Log::Error("font \"{}\": not found, and no fallback font either", name);
    else if (name != kDefaultFont) Log::Warning("font \"{}\": not found; using {}", name, file);
  }
  {
    ArenaPause outside;  // the library is the process's, not the asking run's
    // A failed lookup is stored too, as an empty string, so it is logged once per key and not
    // searched for again.
    resolved_[key] = file;
  }
  return file;
}

// The library keeps ownership of the returned font, which stays open until the library is
// destroyed; callers must not close it. Null means a bad argument, a renderer that would not start
// or a file that would not open.
TTF_Font* FontLibrary::Open(const std::string& file, int pixelSize) {
  std::lock_guard lock(mutex_);
  if (file.empty() || pixelSize <= 0 || initFailed_) return nullptr;
  auto key = std::make_pair(file, pixelSize);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error("cannot start the font renderer: {}", TTF_GetError());
    initFailed_ = true;
    return nullptr;
  }
  std::string path = file;
  long index = 0;
  // A trailing "#3" selects face 3 of a collection, in the form FindFace builds. A '#' with a
  // slash after it belongs to a directory name and is left in the path.
  if (size_t hash = file.rfind('#'); hash != std::string::npos && file.find('/', hash) == std::string::npos) {
    path = file.substr(0, hash);
    index = std::strtol(file.c_str() + hash + 1, nullptr, 10);
  }
  TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, index);
  if (!font) Log::Error("font {}: cannot be opened: {}", file, TTF_GetError());
  {
    ArenaPause outside;
    // Null is stored as well, so a broken file is reported once per size and not reopened for each
    // text.
    open_[key] = font;
  }
  return font;
}

std::string FontLibrary::FamilyOf(const std::string& face) {
  std::lock_guard lock(mutex_);
  // The family does not depend on the size; using the same one as FindFace and FaceFor lets them
  // share open fonts.
  TTF_Font* font = Open(face, 16);
  const char* family = font ? TTF_FontFaceFamilyName(font) : nullptr;
  return family ? family : "";
}

// Gives the plain path when no family is asked for, "path#i" for the first face whose family
// matches exactly, or an empty string. It takes no lock itself and relies on Chain holding it
// while faces_ is read and written.
std::string FontLibrary::FindFace(const char* path, const char* family) {
  std::string key = std::string(path) + "|" + (family ? family : "");
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  std::string found;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    if (!family) {
      found = path;
    } else if (TTF_Font* first = Open(path, 16)) {
      // Any face of a collection can tell how many there are, so the default one is opened first
      // just to ask.
      const long count = TTF_FontFaces(first);
      for (long i = 0; i < count && found.empty(); ++i) {
        std::string face = std::string(path) + "#" + std::to_string(i);
        if (FamilyOf(face) == family) found = face;
      }
    }
  }
  faces_[key] = found;
  return found;
}

// The requested file is the first entry, then the faces for the language's script, then those for
// other scripts. For Japanese with the bold Noto and DejaVu files installed, the order after the
// file is JP, DejaVu, SC, KR, TC; JP's second turn is dropped as a duplicate. The language goes
// first because the Han forms differ between regions and the first face that has a character wins.
std::vector<std::string> FontLibrary::Chain(const std::string& file, SystemLanguage lang) {
  std::lock_guard lock(mutex_);
  auto key = std::make_pair(file, static_cast<int>(lang));
  if (auto it = chains_.find(key); it != chains_.end()) return it->second;
  std::vector<std::string> chain{file};
  auto add = [&](const Faces& faces, bool firstOnly) {
    bool any = false;
    for (size_t i = 0; i < faces.count && !(any && firstOnly); ++i) {
      std::string face = FindFace(faces.begin[i].path, faces.begin[i].family);
      if (face.empty()) continue;
      // Set even when the face is already in the chain: it is installed, so no warning is due and
      // firstOnly may stop here.
      any = true;
      if (std::find(chain.begin(), chain.end(), face) == chain.end()) chain.push_back(face);
    }
    return any;
  };
  for (const Faces& faces : LanguageFaces(lang))
    if (!add(faces, true) && std::find(warned_.begin(), warned_.end(), lang) == warned_.end()) {
      warned_.push_back(lang);
      Log::Warning("font for {}: {} is not installed; its text is drawn with the other fonts",
                   LanguageName(lang), faces.begin[0].path);
    }
  // Then every other script, Cyrillic and Greek before the four forms of Han.
  for (const Faces& faces : {Faces(kDejaVu), Faces(kSimplified), Faces(kJapanese),
                             Faces(kKorean), Faces(kTraditional)})
    add(faces, true);
  // Here both files are added if present, since neither is known to cover what the other lacks.
  add(kOtherCjk, false);
  chains_[key] = chain;
  return chain;
}

// Unlike the choice made in Set, which falls back to the label's font, this returns an empty
// string when no face in the chain draws the character.
std::string FontLibrary::FaceFor(const std::string& file, SystemLanguage lang, uint32_t cp) {
  std::lock_guard lock(mutex_);
  for (const std::string& face : Chain(file, lang))
    if (Draws(Open(face, 16), cp)) return face;
  return {};
}

SystemLanguage TextLanguage::Of(const Engine& engine) {
  const TextLanguage* t = engine.FindService<TextLanguage>();
  // Unknown has no faces of its own in LanguageFaces, so the chain then holds just the general
  // fallbacks.
  return t ? t->language : SystemLanguage::Unknown;
}

// A text set in a block: its lines, each a row of pieces in one face, on the label font's lines.
struct FontLibrary::Block {
  struct Piece {
    TTF_Font* font = nullptr;
    std::string text;
  };
  struct Line {
    std::string text;
    std::vector<Piece> pieces;
    int width = 0;
  };
  std::vector<Line> lines;
  // Null when the label's font could not be opened; the block then has no lines and zero sizes.
  TTF_Font* primary = nullptr;
  int width = 0;
  int lineSkip = 0;
};

namespace {

// Marks that sit on the character before them stay in its face.
bool Combining(uint32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x3099 && cp <= 0x309A) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200D;
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == 0x3000; }

// A letter every face that draws a script has, for the scripts a Latin font may hold a few signs
// of: Quicksand has "π" but no other Greek, and a word would mix two faces.
uint32_t ScriptProbe(uint32_t cp) {
  if ((cp >= 0x0370 && cp <= 0x03FF) || (cp >= 0x1F00 && cp <= 0x1FFF)) return 0x03B1;  // α
  if (cp >= 0x0400 && cp <= 0x052F) return 0x0434;                                        // д
  return 0;
}

}  // namespace

// A null font draws nothing, so a face that failed to open is passed over. For Greek and Cyrillic
// the face must also have the probe letter: one with "π" but no "α" is refused, and the whole word
// goes to a later face.
bool FontLibrary::Draws(TTF_Font* font, uint32_t cp) {
  if (!font || !TTF_GlyphIsProvided32(font, cp)) return false;
  const uint32_t probe = ScriptProbe(cp);
  return probe == 0 || probe == cp || TTF_GlyphIsProvided32(font, probe);
}

FontLibrary::Block FontLibrary::Set(const std::string& file, int pixelSize, const std::string& text,
                                    int wrapWidth, SystemLanguage lang) {
  Block block;
  block.primary = Open(file, pixelSize);
  if (!block.primary) return block;
  block.lineSkip = TTF_FontLineSkip(block.primary);
  const std::vector<std::string> chain = Chain(file, lang);
  // Fallback fonts are opened only when a character gets as far as them; tried tells a font that
  // failed from one not yet asked for.
  std::vector<TTF_Font*> fonts(chain.size(), nullptr);
  std::vector<bool> tried(chain.size(), false);
  fonts[0] = block.primary;
  tried[0] = true;
  auto fontFor = [&](uint32_t cp) -> TTF_Font* {
    // Control characters stay in the label's font, so they neither split a piece nor search the
    // chain.
    if (cp < 0x20 || Draws(block.primary, cp)) return block.primary;
    for (size_t i = 1; i < chain.size(); ++i) {
      if (!tried[i]) {
        tried[i] = true;
        fonts[i] = Open(chain[i], pixelSize);
      }
      if (Draws(fonts[i], cp)) return fonts[i];
    }
    return block.primary;  // nothing has it: the label's font draws its missing-glyph box
  };

  for (const std::string& paragraph : SplitLines(text)) {
    const CodePoints cp = DecodeUtf8(paragraph);
    const size_t n = cp.cps.size();
    std::vector<TTF_Font*> face(n);
    for (size_t i = 0; i < n; ++i)
      face[i] = i > 0 && Combining(cp.cps[i]) ? face[i - 1] : fontFor(cp.cps[i]);
    // The pieces of characters [a, b) without the spaces it ends with, and their width.
    auto setLine = [&](size_t a, size_t b) {
      while (b > a && IsSpace(cp.cps[b - 1])) --b;
      Block::Line line;
      // The starts are byte offsets, and b may equal n, so starts needs one entry past the last
      // character.
      line.text = paragraph.substr(cp.starts[a], cp.starts[b] - cp.starts[a]);
      for (size_t i = a; i < b;) {
        size_t j = i + 1;
        while (j < b && face[j] == face[i]) ++j;
        Block::Piece piece{face[i], paragraph.substr(cp.starts[i], cp.starts[j] - cp.starts[i])};
        int w = 0, h = 0;
        TTF_SizeUTF8(piece.font, piece.text.c_str(), &w, &h);
        line.width += w;
        line.pieces.push_back(std::move(piece));
        i = j;
      }
      return line;
    };
    // An empty paragraph becomes a line without pieces, which still takes up one line's height.
    Block::Line whole = setLine(0, n);
    if (wrapWidth <= 0 || whole.width <= wrapWidth) {
      block.lines.push_back(std::move(whole));
      continue;
    }
    std::vector<size_t> breaks;  // the characters a line may start at
    for (size_t i = 1; i < n; ++i)
      if (MayBreakBetween(cp.cps[i - 1], cp.cps[i])) breaks.push_back(i);
    size_t start = 0;
    while (start < n) {
      Block::Line rest = setLine(start, n);
      if (rest.width <= wrapWidth) {
        block.lines.push_back(std::move(rest));
        break;
      }
      // The last break whose line fits, by halving over the breaks after `start`.
      auto first = std::upper_bound(breaks.begin(), breaks.end(), start);
      // Breaks lie strictly after start, so a chosen break moves the text forward. With breaks at
      // 3, 7 and 12 where 7 fits and 12 does not, lo ends at 2 and the line ends at first[1],
      // which is 7.
      size_t lo = 0, hi = static_cast<size_t>(breaks.end() - first);  // [0, lo) fit
      while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (setLine(start, first[mid]).width <= wrapWidth) lo = mid + 1;
        else hi = mid;
      }
      size_t end = 0;
      if (lo > 0) {
        end = first[lo - 1];
      } else {
        // No break fits: the word breaks where it grows too wide, after one character at least.
        size_t a = start + 1, b = n;  // the end that fits lies in [a, b)
        while (b - a > 1) {
          size_t mid = (a + b) / 2;
          (setLine(start, mid).width <= wrapWidth ? a : b) = mid;
        }
        end = a;
      }
      block.lines.push_back(setLine(start, end));
      start = end;
      // The spaces a break falls on start no line.
      while (start < n && IsSpace(cp.cps[start])) ++start;
    }
  }
  for (const Block::Line& line : block.lines) block.width = std::max(block.width, line.width);
  return block;
}

std::vector<std::string> FontLibrary::WrapLines(const std::string& file, int pixelSize,
                                                const std::string& text, int wrapWidth,
                                                SystemLanguage lang) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  // The loop's range is a member of the returned block, which keeps that temporary alive until the
  // loop ends.
  for (Block::Line& line : Set(file, pixelSize, text, wrapWidth, lang).lines)
    out.push_back(std::move(line.text));
  return out;
}

Vec2 FontLibrary::Measure(const std::string& file, int pixelSize, const std::string& text,
                          int wrapWidth, SystemLanguage lang) {
  std::lock_guard lock(mutex_);
  // Height counts line skips, not ink: three lines at a skip of 20 measure 60, and empty text
  // measures one line.
  Block block = Set(file, pixelSize, text, wrapWidth, lang);
  return {static_cast<float>(block.width),
          static_cast<float>(block.lines.size() * static_cast<size_t>(block.lineSkip))};
}

// The caller owns the returned surface and has to free it. Null comes back for empty text, a font
// that will not open, text with no width or a failed allocation.
SDL_Surface* FontLibrary::Render(const std::string& file, int pixelSize, const std::string& text,
                                 int wrapWidth, int align, SystemLanguage lang) {
  std::lock_guard lock(mutex_);
  if (text.empty()) return nullptr;
  Block block = Set(file, pixelSize, text, wrapWidth, lang);
  if (!block.primary || block.width <= 0) return nullptr;
  const int height = static_cast<int>(block.lines.size()) * block.lineSkip;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, block.width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // Transparent but already white, so alpha alone carries the text.
  SDL_FillRect(out, nullptr, 0x00FFFFFF);
  // Every face shares the label font's baseline, so a line is as tall as in that font alone.
  const int baseline = TTF_FontAscent(block.primary);
  auto* dst = static_cast<Uint32*>(out->pixels);
  // Pitch is in bytes and may include padding, so rows are stepped by it and not by the width.
  const int dstPitch = out->pitch / 4;
  for (size_t l = 0; l < block.lines.size(); ++l) {
    const Block::Line& line = block.lines[l];
    // Align 0 is left, 1 centre and 2 right: with 30 pixels to spare the line starts at 0, 15 or
    // 30.
    int x = (block.width - line.width) * std::clamp(align, 0, 2) / 2;
    const int lineTop = static_cast<int>(l) * block.lineSkip;
    for (const Block::Piece& piece : line.pieces) {
      int w = 0, h = 0;
      TTF_SizeUTF8(piece.font, piece.text.c_str(), &w, &h);
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(piece.font, piece.text.c_str(), SDL_Color{255, 255, 255, 255});
      SDL_Surface* argb = glyphs ? SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
      if (argb && SDL_LockSurface(argb) == 0) {
        // Lines up baselines: if the label font's ascent is 20 and the piece's is 24, the piece
        // starts 4 rows above the line's top. On the first line those rows fall outside the
        // surface and are skipped below.
        const int top = lineTop + baseline - TTF_FontAscent(piece.font);
        const auto* src = static_cast<const Uint32*>(argb->pixels);
        const int srcPitch = argb->pitch / 4;
        // Coverage adds up where neighbouring pieces overhang; the colour is white throughout.
        for (int y = 0; y < argb->h; ++y) {
          const int dy = top + y;
          if (dy < 0 || dy >= height) continue;
          for (int sx = 0; sx < argb->w; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= block.width) continue;
            const Uint32 a = src[y * srcPitch + sx] >> 24;
            if (a == 0) continue;
            Uint32& d = dst[dy * dstPitch + dx];
            const Uint32 mixed = std::min<Uint32>(255, (d >> 24) + a);
            d = (mixed << 24) | 0x00FFFFFF;
          }
        }
        SDL_UnlockSurface(argb);
      }
      if (argb) SDL_FreeSurface(argb);
      if (glyphs) SDL_FreeSurface(glyphs);
      // Advances even if the piece could not be drawn, by the width Set measured, so later pieces
      // keep their places.
      x += w;
    }
  }
  return out;
}

FontLibrary::Fitted FontLibrary::Fit(const std::string& file, int maxSize, int minSize,
                                     const std::string& text, int boxWidth, int boxHeight,
                                     bool wrap, SystemLanguage lang) {
  std::lock_guard lock(mutex_);
  maxSize = std::max(1, maxSize);
  // maxSize is settled first because clamp needs its lower bound to be no greater than its upper
  // one.
  minSize = std::clamp(minSize, 1, maxSize);
  // A wrap width of 0 would turn wrapping off, so a box without width wraps at 1.
  const int wrapAt = wrap ? std::max(1, boxWidth) : 0;
  auto fits = [&](int size) {
    Vec2 m = Measure(file, size, text, wrapAt, lang);
    return m.x <= static_cast<float>(boxWidth) && m.y <= static_cast<float>(boxHeight);
  };
  auto set = [&](int size, int wrapWidth) {
    Fitted f;
    f.pixelSize = size;
    std::vector<std::string> lines = WrapLines(file, size, text, wrapWidth, lang);
    // The chosen breaks are written into the text as newlines.
    for (size_t i = 0; i < lines.size(); ++i) f.text += (i ? "\n" : "") + lines[i];
    f.extent = Measure(file, size, text, wrapWidth, lang);
    return f;
  };
  if (fits(maxSize)) return set(maxSize, wrapAt);
  // The largest size that fits, by halving: a smaller size never sets a wider block.
  int lo = minSize, hi = maxSize;  // hi does not fit; lo is the candidate
  // Nothing in the range fits, so the smallest size is used and wrapped to the box even when wrap
  // is false; the result may still overflow.
  if (!fits(lo)) return set(minSize, std::max(1, boxWidth));
  // With sizes 10 to 40 where 23 is the largest that fits, the tries are 25, 17, 21, 23 and 24,
  // leaving lo at 23.
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return set(lo, wrapAt);
}

}  // namespace vellaby
