#include "platform/online/reply_json.h"

#include <fmt/format.h>

namespace vellaby {

std::optional<Json> ParseReplyJson(std::string_view text, std::string* why) {
  bool tooDeep = false;
  // The callback's depth counts the enclosing containers; a container opening at depth
  // kMaxReplyDepth would be the 257th level. Once too deep, nothing more is kept.
  auto cap = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxReplyDepth)
      tooDeep = true;
    return !tooDeep;
  };
  Json parsed = Json::parse(text.begin(), text.end(), cap, /*allow_exceptions=*/false);
  if (tooDeep) {
    if (why) *why = fmt::format("nested more than {} deep", kMaxReplyDepth);
    return std::nullopt;
  }
  if (parsed.is_discarded()) {
    if (why) *why = "not valid JSON";
    return std::nullopt;
  }
  return parsed;
}

}  // namespace vellaby
