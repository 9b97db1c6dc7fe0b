#pragma once
// The English texts of the keys the economy screens show, until the game's localisation reads
// them from its tables: a key without a text here reads as itself.

#include <string>
#include <string_view>

namespace vellaby {

inline std::string EnglishText(std::string_view key) {
  if (key == "medal_txt") return "Coins";
  return std::string(key);
}

}  // namespace vellaby
