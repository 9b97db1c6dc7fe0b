#include "platform/core/json.h"

#include "platform/core/content_error.h"

namespace vellaby {
namespace {

struct TooDeep {};

/// Line and column of byte `offset` of `text`.
void Place(std::string_view text, size_t offset, JsonTextError& e) {
  e.line = 1;
  e.column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++e.line;
      e.column = 1;
    } else {
      ++e.column;
    }
  }
}

/// The first byte outside strings at which `stop(i)` holds, or the end. The quotes themselves
/// count as inside.
template <class Stop>
size_t FirstOutsideStrings(std::string_view text, Stop stop) {
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (stop(i)) {
      return i;
    }
  }
  return text.size();
}

/// The byte where the nesting first goes past the cap. Only called once the parser refused the
/// text for its depth, so the brackets up to there are sound.
size_t FirstTooDeep(std::string_view text) {
  int depth = 0;
  return FirstOutsideStrings(text, [&](size_t i) {
    char c = text[i];
    if (c == '[' || c == '{') return ++depth > kMaxJsonDepth;
    if (c == ']' || c == '}') --depth;
    return false;
  });
}

/// The first place outside strings where the number `token` stands, or the end.
size_t FindNumber(std::string_view text, std::string_view token) {
  return FirstOutsideStrings(text, [&](size_t i) {
    return text.substr(i, token.size()) == token &&
           (i == 0 || std::string_view(",:[ \t\r\n").find(text[i - 1]) != std::string_view::npos);
  });
}

/// nlohmann's messages read "[json.exception.parse_error.101] parse error at line 1, column 2:
/// syntax error while parsing value - X"; the reason is what follows the last ": ".
std::string Reason(const std::string& what) {
  size_t p = what.rfind(": ");
  return p == std::string::npos ? what : what.substr(p + 2);
}

}  // namespace

std::string JsonTextError::Describe() const {
  return line ? std::to_string(line) + ":" + std::to_string(column) + ": " + reason : reason;
}

std::optional<Json> TryParseJson(std::string_view text, JsonTextError* error) {
  JsonTextError local;
  JsonTextError& e = error ? *error : local;
  // The callback sees every list and object as it opens, with the depth it opens at.
  Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start ||
         event == Json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), limit);
  } catch (const TooDeep&) {
    Place(text, FirstTooDeep(text), e);
    e.reason = "nested more than " + std::to_string(kMaxJsonDepth) + " lists or objects deep";
  } catch (const Json::parse_error& pe) {
    // The byte count is one past the offending character.
    Place(text, pe.byte > 0 ? pe.byte - 1 : 0, e);
    e.reason = "not valid JSON (" + Reason(pe.what()) + ")";
  } catch (const Json::out_of_range& oe) {
    // A number too large for a double: the message quotes it.
    std::string what = oe.what();
    size_t open = what.find('\''), close = what.rfind('\'');
    std::string token = open != std::string::npos && close > open
                            ? what.substr(open + 1, close - open - 1) : std::string();
    if (!token.empty()) {
      size_t at = FindNumber(text, token);
      if (at < text.size()) Place(text, at, e);
      e.reason = "the number " + token + " is too large";
    } else {
      e.reason = "not valid JSON (" + Reason(what) + ")";
    }
  } catch (const Json::exception& je) {
    e.reason = "not valid JSON (" + Reason(je.what()) + ")";
  }
  return std::nullopt;
}

Json ParseJson(std::string_view text, const std::string& file) {
  JsonTextError e;
  auto doc = TryParseJson(text, &e);
  if (!doc) throw ContentError(file + (e.line ? ":" : ": ") + e.Describe());
  return std::move(*doc);
}

}  // namespace vellaby
