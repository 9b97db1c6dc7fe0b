#pragma once
// The natural size of a picture, read from its header without decoding or rasterising it: a
// headless run and a scene load learn every sprite's size this way, and pixels are made only
// when a sprite is drawn.
//
// An SVG's size is what the rasteriser makes of its <svg> element, side by side: `width` or
// `height` in px (or no unit), pt, pc, mm, cm or in at 96 dots per inch; a side that is missing,
// zero or in a relative unit (%, em, ex) takes that side of the `viewBox`. Fractions round up,
// as the rasteriser's picture does. A side given by neither is refused: the rasteriser would
// guess it from the drawing, which only rasterising can tell.

#include <optional>
#include <string>
#include <string_view>

namespace vellaby {

/// The most pixels a decoded picture may have: 4096 by 4096, 64 MB in memory. A PNG's header
/// says how large a picture its decoder will allocate, so a larger one is refused before that.
/// (An SVG's raster is made at the size it is drawn at, at most 4096 on a side.)
inline constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

/// The size an SVG file declares; nothing, with `error` saying what is wrong, when it declares
/// none or its <svg> element cannot be read.
std::optional<PictureSize> ReadSvgSize(std::string_view file, std::string* error);
/// The size in a PNG file's header; nothing, with `error` set, when it is no PNG or has more
/// than kMaxPicturePixels.
std::optional<PictureSize> ReadPngSize(std::string_view file, std::string* error);

}  // namespace vellaby
