#include "platform/render/fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/run_arena.h"

namespace vellaby {
namespace fs = std::filesystem;

namespace {

const char* const kSystemFontDirs[] = {
    "/usr/share/fonts/truetype/quicksand", "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype", "/usr/local/share/fonts"};
const char* const kFallbackFonts[] = {"DejaVuSans-Bold", "DejaVuSans"};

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
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  if (TTF_WasInit()) TTF_Quit();
}

std::string FontLibrary::Resolve(const std::string& requested, const std::string& contentRoot) {
  std::lock_guard lock(mutex_);
  std::string name = requested.empty() ? kDefaultFont : requested;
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
    resolved_[key] = file;
  }
  return file;
}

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
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font) Log::Error("font {}: cannot be opened: {}", file, TTF_GetError());
  {
    ArenaPause outside;
    open_[key] = font;
  }
  return font;
}

std::vector<std::string> FontLibrary::WrapLines(const std::string& file, int pixelSize,
                                                const std::string& text, int wrapWidth) {
  std::lock_guard lock(mutex_);
  TTF_Font* font = Open(file, pixelSize);
  if (!font) return {};
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(text)) {
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
    if (wrapWidth <= 0 || w <= wrapWidth) {
      out.push_back(line);
      continue;
    }
    std::string rest = line;
    while (!rest.empty()) {
      int count = 0, extent = 0;
      TTF_MeasureUTF8(font, rest.c_str(), wrapWidth, &extent, &count);
      // Not even one character fits: it takes a line of its own rather than none.
      if (count <= 0) count = 1;
      // TTF_MeasureUTF8 counts characters; step back to the last space for a word break.
      size_t bytes = 0;
      for (int c = 0; c < count && bytes < rest.size(); ++c) {
        unsigned char b = static_cast<unsigned char>(rest[bytes]);
        bytes += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      }
      bytes = std::min(bytes, rest.size());
      if (bytes < rest.size()) {
        size_t space = rest.rfind(' ', bytes);
        if (space != std::string::npos && space > 0) bytes = space + 1;
      }
      std::string piece = rest.substr(0, bytes);
      while (!piece.empty() && piece.back() == ' ') piece.pop_back();
      out.push_back(piece);
      rest.erase(0, bytes);
      // The spaces a break falls on start no line.
      while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    }
  }
  return out;
}

Vec2 FontLibrary::Measure(const std::string& file, int pixelSize, const std::string& text,
                          int wrapWidth) {
  std::lock_guard lock(mutex_);
  TTF_Font* font = Open(file, pixelSize);
  if (!font) return {};
  int widest = 0, lines = 0;
  for (const std::string& line : WrapLines(file, pixelSize, text, wrapWidth)) {
    int w = 0, h = 0;
    if (!line.empty()) TTF_SizeUTF8(font, line.c_str(), &w, &h);
    widest = std::max(widest, w);
    ++lines;
  }
  return {static_cast<float>(widest), static_cast<float>(lines * TTF_FontLineSkip(font))};
}

FontLibrary::Fitted FontLibrary::Fit(const std::string& file, int maxSize, int minSize,
                                     const std::string& text, int boxWidth, int boxHeight,
                                     bool wrap) {
  std::lock_guard lock(mutex_);
  maxSize = std::max(1, maxSize);
  minSize = std::clamp(minSize, 1, maxSize);
  const int wrapAt = wrap ? std::max(1, boxWidth) : 0;
  auto fits = [&](int size) {
    Vec2 m = Measure(file, size, text, wrapAt);
    return m.x <= static_cast<float>(boxWidth) && m.y <= static_cast<float>(boxHeight);
  };
  auto set = [&](int size, int wrapWidth) {
    Fitted f;
    f.pixelSize = size;
    std::vector<std::string> lines = WrapLines(file, size, text, wrapWidth);
    for (size_t i = 0; i < lines.size(); ++i) f.text += (i ? "\n" : "") + lines[i];
    f.extent = Measure(file, size, text, wrapWidth);
    return f;
  };
  if (fits(maxSize)) return set(maxSize, wrapAt);
  // The largest size that fits, by halving: a smaller size never sets a wider block.
  int lo = minSize, hi = maxSize;  // hi does not fit; lo is the candidate
  if (!fits(lo)) return set(minSize, std::max(1, boxWidth));
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    (fits(mid) ? lo : hi) = mid;
  }
  return set(lo, wrapAt);
}

}  // namespace vellaby
