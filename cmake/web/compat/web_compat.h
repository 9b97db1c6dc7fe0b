// Included ahead of every source of the browser build: what the standard library Emscripten
// ships with still lacks of C++20 and C++17 (std::bit_cast; from_chars and to_chars for
// floating point), written on what it has.
#pragma once

#ifdef __cplusplus
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

// strtod reads what the general format reads; the game's texts are ASCII numbers, and the page's
// locale is always "C".
template <class F, class = enable_if_t<is_floating_point_v<F>>>
inline from_chars_result from_chars(const char* first, const char* last, F& value,
                                    chars_format fmt = chars_format::general) {
  (void)fmt;
  string text(first, last);
  // strtod skips leading space and reads hex, infinities and names; from_chars does not.
  if (text.empty() || text[0] == ' ' || text[0] == '\t' || text[0] == '+' ||
      (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ||
      (text.size() > 2 && text[0] == '-' && text[1] == '0' && (text[2] == 'x' || text[2] == 'X')))
    return {first, errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  long double v = strtold(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = static_cast<F>(v);
  return {stop, errc()};
}

// The shortest text that reads back as the same double: %.17g tried shortest first.
inline to_chars_result to_chars(char* first, char* last, double value) {
  char buf[40];
  int n = 0;
  for (int precision = 1; precision <= 17; ++precision) {
    n = snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (strtod(buf, nullptr) == value) break;
  }
  if (n < 0 || n > last - first) return {last, errc::value_too_large};
  memcpy(first, buf, static_cast<size_t>(n));
  return {first + n, errc()};
}

}  // namespace std
// std::jthread, which the headers of the solver and the hint search name.
#include "jthread.h"

#endif
