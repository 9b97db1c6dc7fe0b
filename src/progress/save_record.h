#pragma once
// PrefData: the player's progress record, and its JSON save text.
//
// The text is a contract: the device keeps it (encrypted) under "game_data" and the cloud copy
// holds the same characters, so every build must write it byte for byte the same way and read
// what any earlier build wrote. Members appear in declared order, four spaces per level, floats
// rounded to seven significant digits and always with a point or an exponent, and a level entry
// lists its own `stars` before the inherited `id` and `unlocked`.

#include <optional>
#include <string>
#include <vector>

namespace vellaby {

struct BaseItemPref {
  std::string id;
  int unlocked = 0;  // 0 locked, 1 unlocked

  BaseItemPref() = default;
  BaseItemPref(std::string id_, bool unlocked_) : id(std::move(id_)), unlocked(unlocked_ ? 1 : 0) {}
  bool operator==(const BaseItemPref&) const = default;
};

struct LevelPref : BaseItemPref {
  int stars = 0;  // 0 to 3, the best result earned

  LevelPref() = default;
  LevelPref(std::string id_, bool unlocked_, int stars_)
      : BaseItemPref(std::move(id_), unlocked_), stars(stars_) {}
  bool operator==(const LevelPref&) const = default;
};

struct TimeActionPref {
  std::string key;
  std::string value;

  TimeActionPref() = default;
  TimeActionPref(std::string key_, std::string value_)
      : key(std::move(key_)), value(std::move(value_)) {}
  bool operator==(const TimeActionPref&) const = default;
};

struct PrefData {
  /// The most coins a player can hold. Every payment stops here rather than wrapping round, and
  /// a record that holds more (or fewer than none) is read as this (or 0); see docs/engine.md.
  static constexpr int kMaxToken = 999'999'999;

  float musicVol = 0;
  float soundVol = 0;
  int language = 0;
  int gameLevel = 1;
  int token = 0;
  int curThemId = 0;
  int curSkinId = 0;
  int userRated = 0;
  int highScore = 0;
  std::vector<TimeActionPref> timeActions;
  std::vector<BaseItemPref> themeData;
  std::vector<LevelPref> levelData;
  std::vector<BaseItemPref> skinData;

  bool operator==(const PrefData&) const = default;
};

/// The save text of `data`.
std::string WriteSaveText(const PrefData& data);

/// Reads a save text into a new record: members the text lacks keep a new record's values
/// (numbers 0, `gameLevel` 0 too, lists empty), members the record lacks are ignored, and a
/// number is taken for either number type. Nothing, with `error` naming the member, when the text
/// is not a JSON object or a member cannot be converted.
std::optional<PrefData> ReadSaveText(const std::string& text, std::string* error = nullptr);

/// `coins` held within 0 and PrefData::kMaxToken, where a sum of coins lands.
int SaturateToken(long long coins);
/// The coin count `coins` plus `amount`, held within 0 and PrefData::kMaxToken. Any two ints can
/// be given: the sum is taken in 64 bits.
int AddTokens(int coins, long long amount);

/// Brings the numbers of a record just read into the ranges the game keeps them in (the coins
/// within 0 and PrefData::kMaxToken), with one warning for each value it changed. The save text
/// itself is read as written; this is for a record about to be played.
void NormaliseRecord(PrefData& data);

/// A float as the save text writes it: "0.8", "1.0", "1.234567e-05".
std::string FormatSaveFloat(float value);

}  // namespace vellaby
