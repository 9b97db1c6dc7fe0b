#pragma once
// The daily level's layout: from a seed text ("2027-01-02", then "2027-01-02#1", ... when a seed's
// level cannot be proven), a level description for one of the themes. Everything here is integer
// arithmetic on a PRNG of its own and positions in tenths of a unit, so one seed gives the same
// bytes on every machine and compiler; the solver (sim/daily_level.h) decides whether the level
// is kept.
//
// The rules keep a level fair and readable: every ring hangs in the open part of the view (below
// the HUD's top row, right of the archer), ropes are spaced so two characters never touch, a
// character hangs clear of the ground, walls stand low between the bow and the ropes, a ledge
// sits under one character as a floor to drop onto, and the props are ones that cannot hurt
// anyone (crates, barrels) standing on the ground away from the characters.

#include <cstdint>
#include <string>

#include "level/level_description.h"
#include "platform/core/json.h"

namespace vellaby {

/// A small PRNG with a fixed algorithm (splitmix64), so the daily level does not depend on the
/// standard library's distributions, which differ between implementations.
class LevelRandom {
 public:
  explicit LevelRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  /// A whole number from `lo` to `hi`, both included.
  int Range(int lo, int hi);
  bool Chance(int percent) { return Range(0, 99) < percent; }

 private:
  uint64_t state_;
};

/// FNV-1a of the seed text: the PRNG's starting state.
uint64_t SeedHash(const std::string& seed);

/// "2027-01-02" for attempt 0, "2027-01-02#1" for attempt 1, ...
std::string DailySeed(const std::string& date, int attempt);

/// Whether `date` is a calendar date written YYYY-MM-DD (years 1970 to 9999).
bool IsDailyDate(const std::string& date);

/// The level index the daily level takes its arrow limit from, in its theme.
inline constexpr int kDailyLevelIndex = 9;
/// How many themes the generator draws from (the shipped catalogue's three).
inline constexpr int kDailyThemes = 3;

/// The level description for `seed` (see docs/levels.md), named "Daily <date>" with the seed in
/// its comment. `date` is the date the level is for.
Json GenerateLevel(const std::string& seed, const std::string& date);

/// A generated description (a "proof" member is left out) read as the level tools read a level
/// file, said to lie beside its theme's file under `contentDir` so the theme is found. Throws
/// ContentError naming what is wrong.
LevelDesc ReadGeneratedLevel(const Json& level, const std::string& contentDir);

/// The scene the game plays for a generated level: the compiled level with its theme's setting
/// written in, every level of it given the arrows of the level's own index, and a win that files
/// nothing in the save record. Throws ContentError.
Json CompileGeneratedLevel(const Json& level, const std::string& contentDir);

}  // namespace vellaby
