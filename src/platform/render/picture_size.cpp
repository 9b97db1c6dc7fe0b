/*
 * Reads the pixel size a picture declares from the first bytes of an SVG or PNG, without decoding
 * it. For an SVG, FindSvgElement scans the markup up to the root element and collects three
 * attributes, LengthInPixels and ParseViewBox turn them into numbers, and ReadSvgSize settles each
 * side. For a PNG, ReadPngSize checks the signature and reads two fixed header fields. Both return
 * nothing on failure and write the reason to `error` if the caller passed one.
 */
#include "platform/render/picture_size.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace vellaby {
namespace {

// Sides beyond this are a typing mistake, and would overflow the sizes computed from them.
constexpr float kLargestSide = 1'000'000.0f;
constexpr float kDotsPerInch = 96.0f;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// A number at the start of `s` (sign, digits, fraction, exponent); advances `s` past it.
std::optional<double> TakeNumber(std::string_view& s) {
  size_t i = 0;
  bool negative = false;
  // The sign is taken here because from_chars does not accept a leading plus. The digit test that
  // follows then also refuses a second sign, as in "+-5".
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // from_chars also reads "inf", "nan" and hexadecimal, which no picture header means.
  bool digitFirst = i < s.size() && IsDigit(s[i]);
  bool pointFirst = i + 1 < s.size() && s[i] == '.' && IsDigit(s[i + 1]);
  if (!digitFirst && !pointFirst) return std::nullopt;
  double v = 0;
  // An "e" without exponent digits is left unread, so "2em" gives 2 and leaves "em" for the unit
  // test.
  auto [end, ec] =
      std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
  if (ec != std::errc()) return std::nullopt;
  // Reached only on success: a failed read leaves the caller's view where it was.
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return negative ? -v : v;
}

/// A length in pixels; 0 when it gives none the rasteriser can use (no number, or a unit
/// relative to something the header does not fix). Negative lengths stay negative.
float LengthInPixels(std::string_view value) {
  // `value` is this function's own copy of the view; after the call it begins at the unit.
  std::optional<double> n = TakeNumber(value);
  if (!n) return 0;
  const float v = static_cast<float>(*n);
  auto unit = [&](std::string_view u) { return value.substr(0, u.size()) == u; };
  if (unit("px")) return v;
  // 72 points make an inch, so 12pt is 12 / 72 * 96 = 16 pixels.
  if (unit("pt")) return v / 72.0f * kDotsPerInch;
  if (unit("pc")) return v / 6.0f * kDotsPerInch;
  if (unit("mm")) return v / 25.4f * kDotsPerInch;
  if (unit("cm")) return v / 2.54f * kDotsPerInch;
  if (unit("in")) return v * kDotsPerInch;
  // The 0 sends ReadSvgSize to the viewBox for this side. Without this line "100%" would fall
  // through and count as 100 pixels.
  if (unit("%") || unit("em") || unit("ex")) return 0;
  return v;  // user units are pixels
}

struct ViewBox {
  float width = 0, height = 0;
};

/// "min-x min-y width height", separated by spaces or commas; zero sizes when it is incomplete.
ViewBox ParseViewBox(std::string_view value) {
  float v[4] = {};
  // All four numbers have to be read to reach the last two: "0 0 24 12" gives 24 by 12. With only
  // three, the result is zero sizes rather than a partly filled box.
  for (float& f : v) {
    while (!value.empty() && (IsSpace(value.front()) || value.front() == ','))
      value.remove_prefix(1);
    std::optional<double> n = TakeNumber(value);
    if (!n) return {};
    f = static_cast<float>(*n);
  }
  return {v[2], v[3]};
}

// The values are views into the file's bytes, so they must not outlive that buffer. An unset
// member means the attribute is absent.
struct SvgElement {
  std::optional<std::string_view> width, height, viewBox;
};

/// The attributes of the document's <svg> element, skipping what may come before it (a byte
/// order mark, the XML declaration, comments, a doctype).
std::optional<SvgElement> FindSvgElement(std::string_view s, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<SvgElement> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  size_t i = s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  auto skipSpace = [&] {
    while (i < s.size() && IsSpace(s[i])) ++i;
  };
  // Without a terminator it moves to the end of the text, where the loop below reports that there
  // is no <svg> element.
  auto skipPast = [&](std::string_view end) {
    size_t at = s.find(end, i);
    i = at == std::string_view::npos ? s.size() : at + end.size();
  };
  for (;;) {
    skipSpace();
    if (i >= s.size()) return fail("not an SVG file: it has no <svg> element");
    if (s[i] != '<') return fail("not an SVG file: it does not start with markup");
    // The order of these tests matters: a comment also begins with "<!", and read as a doctype it
    // would end at the first '>' inside it.
    std::string_view rest = s.substr(i);
    if (rest.starts_with("<?")) {
      skipPast("?>");
    } else if (rest.starts_with("<!--")) {
      skipPast("-->");
    } else if (rest.starts_with("<!")) {
      // A doctype, whose internal subset in brackets may hold '>'.
      int depth = 0;
      // In <!DOCTYPE svg [<!ENTITY a "b">]> the first '>' comes at depth 1 and is passed over; the
      // one after ']' ends the doctype.
      for (++i; i < s.size(); ++i) {
        if (s[i] == '[')
          ++depth;
        else if (s[i] == ']')
          --depth;
        else if (s[i] == '>' && depth <= 0)
          break;
      }
      // Steps over the '>'. If none was found, `i` ends up beyond the text, which the size check
      // at the top of the loop catches before `s` is indexed.
      ++i;
    } else {
      break;
    }
  }
  ++i;
  size_t nameEnd = i;
  while (nameEnd < s.size() && !IsSpace(s[nameEnd]) && s[nameEnd] != '>' && s[nameEnd] != '/')
    ++nameEnd;
  std::string_view name = s.substr(i, nameEnd - i);
  // The whole name is compared, case included, so a prefixed "svg:svg" is refused too.
  if (name != "svg")
    return fail("not an SVG file: its first element is <" + std::string(name) + ">");
  i = nameEnd;

  SvgElement e;
  for (;;) {
    skipSpace();
    if (i >= s.size()) return fail("its <svg> element is not closed");
    // The start tag ends here, self-closing or not; the drawing inside is not looked at.
    if (s[i] == '>' || s[i] == '/') return e;
    size_t start = i;
    while (i < s.size() && !IsSpace(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/') ++i;
    std::string_view attr = s.substr(start, i - start);
    skipSpace();
    if (i >= s.size() || s[i] != '=')
      return fail("its <svg> element is not well formed at the attribute \"" + std::string(attr) +
                  "\"");
    ++i;
    skipSpace();
    if (i >= s.size() || (s[i] != '"' && s[i] != '\''))
      return fail("its <svg> element is not well formed: the attribute \"" + std::string(attr) +
                  "\" has no quoted value");
    const char quote = s[i++];
    // Searching for the same quote that opened the value lets it contain the other kind, and also
    // '>' or '/', without ending the tag.
    size_t close = s.find(quote, i);
    if (close == std::string_view::npos)
      return fail("its <svg> element is not well formed: the value of \"" + std::string(attr) +
                  "\" is not closed");
    std::string_view value = s.substr(i, close - i);
    i = close + 1;
    // Names are case-sensitive, other attributes are passed over, and a repeated one overwrites
    // the earlier value.
    if (attr == "width")
      e.width = value;
    else if (attr == "height")
      e.height = value;
    else if (attr == "viewBox")
      e.viewBox = value;
  }
}

}  // namespace

std::optional<PictureSize> ReadSvgSize(std::string_view file, std::string* error) {
  std::optional<SvgElement> e = FindSvgElement(file, error);
  if (!e) return std::nullopt;
  auto fail = [&](std::string message) -> std::optional<PictureSize> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  ViewBox box = e->viewBox ? ParseViewBox(*e->viewBox) : ViewBox{};
  // Refused even when width and height are both given and the box would not be needed.
  if (box.width < 0 || box.height < 0) return fail("its viewBox has a negative size");
  PictureSize size;
  // Each side is settled on its own: width="50%" height="20" with viewBox "0 0 24 12" gives 24 by
  // 20.
  for (int side = 0; side < 2; ++side) {
    const char* name = side == 0 ? "width" : "height";
    const auto& given = side == 0 ? e->width : e->height;
    float v = given ? LengthInPixels(*given) : 0;
    if (v < 0) return fail(std::string("its ") + name + " is negative");
    if (v == 0) v = side == 0 ? box.width : box.height;
    if (v <= 0)
      return fail(std::string("its <svg> element gives no ") + name +
                  " (give width and height in absolute units, or a viewBox)");
    // Checked before the conversion to int, which keeps the value in range. Rounding up turns 10.2
    // into 11.
    if (v > kLargestSide) return fail(std::string("its ") + name + " is too large");
    (side == 0 ? size.width : size.height) = static_cast<int>(std::ceil(v));
  }
  return size;
}

std::optional<PictureSize> ReadPngSize(std::string_view file, std::string* error) {
  static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
  auto fail = [&](std::string message) -> std::optional<PictureSize> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (file.substr(0, 8) != kSignature) return fail("not a PNG file");
  // The first chunk is the header: length, "IHDR", then width and height, big-endian.
  if (file.size() < 24 || file.substr(12, 4) != "IHDR") return fail("its PNG header is damaged");
  auto word = [&](size_t at) {
    uint32_t v = 0;
    // The cast to an unsigned byte matters where char is signed: a byte of 0x80 or more would
    // otherwise extend its sign over the higher bits. Bytes 00 00 01 00 give 256.
    for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<uint8_t>(file[at + k]);
    return v;
  };
  uint32_t w = word(16), h = word(20);
  // Bounding each side first also makes the casts to int at the end fit.
  if (w == 0 || h == 0 || w > static_cast<uint32_t>(kLargestSide) ||
      h > static_cast<uint32_t>(kLargestSide))
    return fail("its PNG header gives the size " + std::to_string(w) + "x" + std::to_string(h));
  // Multiplied in 64 bits, since two sides of 1,000,000 overflow 32. The limit is on the area:
  // 8192x2048 passes, although one side is over 4096.
  if (static_cast<long long>(w) * h > kMaxPicturePixels)
    return fail("it is " + std::to_string(w) + "x" + std::to_string(h) + " pixels; a PNG picture may have at most " +
                std::to_string(kMaxPicturePixels) + " (4096x4096)");
  return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace vellaby
