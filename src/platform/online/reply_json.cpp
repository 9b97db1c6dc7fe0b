#include "platform/online/reply_json.h"

#include <fmt/format.h>

namespace vellaby {

static_assert(kMaxReplyDepth == kMaxJsonDepth, "replies are read by the engine's one JSON reader");

std::optional<Json> ParseReplyJson(std::string_view text, std::string* why) {
  JsonTextError error;
  std::optional<Json> parsed = TryParseJson(text, &error);
  if (!parsed && why) {
    // The reader's own reason may quote the text it stopped at; a reply can hold a token, so the
    // log gets the kind of fault and its place only.
    if (error.reason.rfind("nested", 0) == 0) *why = fmt::format("nested more than {} deep", kMaxReplyDepth);
    else *why = "not valid JSON";
  }
  return parsed;
}

}  // namespace vellaby
