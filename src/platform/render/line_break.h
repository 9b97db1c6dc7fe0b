#pragma once
// Where a line of text may break. Words of Latin, Cyrillic, Greek and Korean text end at spaces;
// Chinese and Japanese have none and break between any two characters, except that a line never
// starts with a closing mark or a small kana ("。", "、", "」", "ッ"...) and never ends with an
// opening one ("「", "（"...).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vellaby {

/// The code points of UTF-8 text and the byte each starts at; a malformed byte reads as U+FFFD.
struct CodePoints {
  std::vector<uint32_t> cps;
  std::vector<size_t> starts;  // one more than cps: the last is the text's size
};
CodePoints DecodeUtf8(std::string_view text);

/// A character of the scripts that break between characters: Han, kana, their punctuation and
/// the full-width forms.
bool BreaksBetweenCharacters(uint32_t cp);
/// A character no line starts with: closing brackets and marks, the iteration and prolonged
/// sound marks, small kana.
bool NoLineStart(uint32_t cp);
/// A character no line ends with: opening brackets and quotes.
bool NoLineEnd(uint32_t cp);
/// Whether a line may break between `before` and `after`. A break after a space drops the space.
bool MayBreakBetween(uint32_t before, uint32_t after);
/// The byte offsets inside `text` (never 0 nor its size) where a line may start.
std::vector<size_t> BreakOffsets(std::string_view text);

}  // namespace vellaby
