#pragma once
// Numbers as the player reads them: "n0", whole numbers with group separators (1,500).

#include <string>

namespace vellaby {

/// `value` with a comma between groups of three digits: -1234567 reads "-1,234,567".
inline std::string FormatN0(long long value) {
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

}  // namespace vellaby
