/*
 * Finds the places where wrapped UTF-8 text may start a new line. BreakOffsets decodes the text,
 * puts each pair of neighbouring code points to MayBreakBetween and turns a permitted gap back
 * into a byte offset. Two sorted tables hold the forbidden line starts and ends, and they outrank
 * what the script ranges allow. Nothing is kept between calls.
 */
#include "platform/render/line_break.h"

#include <algorithm>
#include <iterator>

namespace vellaby {

namespace {

bool In(uint32_t cp, uint32_t lo, uint32_t hi) { return cp >= lo && cp <= hi; }

// Sorted: looked up by binary search.
constexpr uint32_t kNoStart[] = {
    '!', '%', ')', ',', '.', ':', ';', '?', ']', '}',
    0x00BB,  // »
    0x2019, 0x201D, 0x2025, 0x2026, 0x2030, 0x203A,
    0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019,
    0x301B, 0x301C, 0x301E, 0x301F, 0x303B,
    0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096,
    0x309D, 0x309E, 0x30A0, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7,
    0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE,
    0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6, 0x31F7, 0x31F8, 0x31F9, 0x31FA,
    0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF,
    0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF5E,
    0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF70};
// Must stay in ascending order as well. Besides brackets and quotes it holds the full-width dollar
// and yen signs, which stay with the amount after them.
constexpr uint32_t kNoEnd[] = {
    '(', '[', '{',
    0x00AB,  // «
    0x2018, 0x201C, 0x2039,
    0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301A, 0x301D,
    0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62, 0xFFE5};

bool Listed(const uint32_t* begin, const uint32_t* end, uint32_t cp) {
  return std::binary_search(begin, end, cp);
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == 0x3000; }

}  // namespace

CodePoints DecodeUtf8(std::string_view s) {
  CodePoints out;
  for (size_t i = 0; i < s.size();) {
    out.starts.push_back(i);
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xE3 >> 4 is 14, so three bytes. A stray
    // continuation byte matches no case and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      // Only one byte is skipped, so decoding resumes at the next one: a cut-off E3 81 yields two
      // U+FFFD.
      out.cps.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: E3 81 82 starts as 3, then becomes 0xC1 and finally
    // 0x3042.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.cps.push_back(cp);
    i += n;
  }
  out.starts.push_back(s.size());
  return out;
}

bool BreaksBetweenCharacters(uint32_t cp) {
  return In(cp, 0x2E80, 0x2FDF) ||   // radicals
         In(cp, 0x3000, 0x303F) ||   // CJK punctuation
         In(cp, 0x3040, 0x30FF) ||   // hiragana, katakana
         In(cp, 0x31F0, 0x31FF) ||   // small katakana
         In(cp, 0x3400, 0x4DBF) ||   // Han extension A
         In(cp, 0x4E00, 0x9FFF) ||   // Han
         In(cp, 0xF900, 0xFAFF) ||   // compatibility ideographs
         In(cp, 0xFE30, 0xFE4F) ||   // compatibility forms
         In(cp, 0xFF00, 0xFFEF) ||   // full-width and half-width forms
         In(cp, 0x20000, 0x3FFFF);   // Han beyond the basic plane
}

bool NoLineStart(uint32_t cp) { return Listed(std::begin(kNoStart), std::end(kNoStart), cp); }

bool NoLineEnd(uint32_t cp) { return Listed(std::begin(kNoEnd), std::end(kNoEnd), cp); }

bool MayBreakBetween(uint32_t before, uint32_t after) {
  if (IsSpace(after)) return false;  // the break comes after the spaces, which it drops
  // Tested before the space rule, so a closing bracket is kept off a line start even after a
  // space.
  if (NoLineStart(after) || NoLineEnd(before)) return false;
  if (IsSpace(before)) return true;
  // One side is enough: a Latin letter next to a Han character may be parted from it.
  return BreaksBetweenCharacters(before) || BreaksBetweenCharacters(after);
}

std::vector<size_t> BreakOffsets(std::string_view text) {
  CodePoints cp = DecodeUtf8(text);
  std::vector<size_t> out;
  // Starts at the second character, so 0 is not reported; "ab cd" gives only 3, the byte of "c".
  for (size_t i = 1; i < cp.cps.size(); ++i)
    if (MayBreakBetween(cp.cps[i - 1], cp.cps[i])) out.push_back(cp.starts[i]);
  return out;
}

}  // namespace vellaby
