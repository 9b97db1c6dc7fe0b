#pragma once
// The kinds of dialog and the rules for showing one over another. A DialogType's value is also the
// index of its template in DialogDB::baseDialogs.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/fields.h"

namespace vellaby {

enum class DialogType : int32_t {
  YesNo = 0,
  Ok = 1,
  QuitGame = 2,
  Settings = 3,
  Pause = 4,
  RateGame = 5,
  Message = 6,
  Reward = 7,
  OutOfResource = 9,
  Processing = 10,
  ThemeShop = 12,
  LevelList = 13,
  ManualBook = 14,
  Book = 15,
  FirstTutorial = 16,
  SkinShop = 17,
  SkinPurchaseConfirm = 18,
  SkinUnlocked = 19,
  Gameover = 20,
  Win = 21,
};

enum class ShowType : int32_t {
  NOT_SHOW_WHEN_OTHER_ACTIVE = 0,
  REPLACE_CURRENT = 1,
  STACK = 2,
  SHOW_PREVIOUS = 3,
  OVER_CURRENT = 4,
};

// Values 8 and 11 are not used; their placeholder names cannot be mistaken for a real type.
template <>
struct EnumNames<DialogType> {
  static constexpr std::array<std::string_view, 22> names{
      "YesNo", "Ok", "QuitGame", "Settings", "Pause", "RateGame", "Message", "Reward",
      "(unused 8)", "OutOfResource", "Processing", "(unused 11)", "ThemShop", "LevelList",
      "ManualBook", "Book", "FirstTutorial", "SkinShop", "SkinPurchaseConfirm", "SkinUnlocked",
      "Gameover", "Win"};
};

template <>
struct EnumNames<ShowType> {
  static constexpr std::array<std::string_view, 5> names{
      "NOT_SHOW_WHEN_OTHER_ACTIVE", "REPLACE_CURRENT", "STACK", "SHOW_PREVIOUS", "OVER_CURRENT"};
};

/// "Win", "Pause"...; a value outside the enumeration reads as its number.
inline std::string DialogTypeName(DialogType type) {
  auto i = static_cast<int32_t>(type);
  const auto& names = EnumNames<DialogType>::names;
  if (i >= 0 && static_cast<size_t>(i) < names.size() && names[i][0] != '(')
    return std::string(names[i]);
  return std::to_string(i);
}

}  // namespace vellaby
