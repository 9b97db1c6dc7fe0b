#pragma once
// Named messages: an optional argument, sent to every component of an object that listens.

#include <string>
#include <variant>

#include "platform/core/object.h"

namespace vellaby {

class GameObject;

/// The argument of a named message: none, a number, a flag, a text or an object.
using MessageArg = std::variant<std::monostate, float, int, bool, std::string, Ref<GameObject>>;

/// Reads an argument as a float (ints widen); `fallback` when it holds something else.
inline float ArgFloat(const MessageArg& a, float fallback = 0.0f) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  return fallback;
}

}  // namespace vellaby
