#pragma once
// PoolerTarget: the kind of thing a pool set serves; callers ask for pooled objects by kind and
// pool id. Files spell the kinds by name ("VFX").

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/fields.h"

namespace vellaby {

enum class PoolerTarget : int32_t {
  NONE = 0,
  PLAYER = 1,
  AI = 2,
  AISPAWN = 3,
  VFX = 4,
  COLLECTABLE = 5,
  OTHER = 6,
};

template <>
struct EnumNames<PoolerTarget> {
  static constexpr std::array<std::string_view, 7> names{"NONE", "PLAYER", "AI", "AISPAWN",
                                                         "VFX", "COLLECTABLE", "OTHER"};
};

/// The kind's name as declared ("VFX"); the number for a value outside the list.
inline std::string PoolerTargetName(PoolerTarget t) {
  const auto i = static_cast<size_t>(t);
  const auto& names = EnumNames<PoolerTarget>::names;
  return i < names.size() ? std::string(names[i]) : std::to_string(static_cast<int32_t>(t));
}

}  // namespace vellaby
