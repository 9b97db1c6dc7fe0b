#pragma once
// Reading a server's reply as JSON. A reply is data from outside: its nesting is capped while it
// is parsed (our walks over a document recurse, and a reply nested a hundred thousand deep would
// overflow the stack long after the parse went well), and a bad reply says why in words fit for
// the log, never quoting the reply itself.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json.h"

namespace vellaby {

/// The deepest nesting of lists and objects a reply may have.
inline constexpr int kMaxReplyDepth = 256;

/// Parses `text`; nothing, with `why` set, when it is not JSON or is nested too deep.
std::optional<Json> ParseReplyJson(std::string_view text, std::string* why = nullptr);

}  // namespace vellaby
