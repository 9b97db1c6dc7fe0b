#pragma once
// The engine's JSON type (member order is kept, so what is written reads in declared order), and
// the one way every reader turns JSON text into it.
//
// Nesting is capped while parsing: the engine's own walks over a document (copies, dumps,
// comparisons, the readers of scenes and records) recurse, so a text nested tens of thousands
// deep would overflow the stack long after the parse itself went well. Our files stay far
// below the cap.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vellaby {

using Json = nlohmann::ordered_json;

/// The deepest nesting of lists and objects a JSON text may have.
inline constexpr int kMaxJsonDepth = 256;

/// Why a JSON text did not parse. `line` and `column` count from 1; 0 where the place is unknown.
struct JsonTextError {
  size_t line = 0;
  size_t column = 0;
  std::string reason;  // "not valid JSON (...)", "nested more than 256 ...", "the number ... is too large"
  /// "3:14: reason", or the reason alone when the place is unknown.
  std::string Describe() const;
};

/// Parses `text`: nothing, with `error` filled, on a syntax error, a number beyond the range of
/// a double, or nesting deeper than kMaxJsonDepth.
std::optional<Json> TryParseJson(std::string_view text, JsonTextError* error = nullptr);

/// Parses `text`; throws ContentError "file:line:column: reason".
Json ParseJson(std::string_view text, const std::string& file);

}  // namespace vellaby
