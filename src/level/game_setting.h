#pragma once
// GameSetting: a level set's settings asset (time limit, life, arrows per level, star goals and
// tutorial pages), written as a content JSON file that a level's GameManager names.

#include <array>
#include <string_view>
#include <vector>

#include "platform/core/fields.h"

namespace vellaby {

/// The page set of the book dialog.
enum class BookType : int {
  ArrowShot = 0,
  Sheep = 1,
  ArrowHelper = 2,
  Bomb = 3,
  LifeBar = 4,
  Bird = 5,
  WindMill = 6,
  Teleport = 7,
  Icicle = 8,
};

template <>
struct EnumNames<BookType> {
  static constexpr std::array<std::string_view, 9> names{"ArrowShot", "Sheep", "ArrowHelper", "Bomb",    "LifeBar",
                                                         "Bird",      "WindMill", "Teleport", "Icicle"};
};

/// One star goal: at least `lifeRate` of the characters at full life, at most `timeRequire` of
/// the time limit used.
struct Goal {
  float lifeRate = 0;
  float timeRequire = 0;
  int stars = 0;
  void Describe(Fields& f) {
    f("lifeRate", lifeRate);
    f("timeRequire", timeRequire);
    f("stars", stars);
  }
};

struct Tutorial {
  int level = 0;
  BookType type = BookType::ArrowShot;
  void Describe(Fields& f) {
    f("level", level);
    f("type", type);
  }
};

struct GameSetting {
  float timeLimit = 35;
  int victimLife = 3;
  std::vector<int> arrowLimits;
  std::vector<Goal> goals;
  std::vector<Tutorial> tutorials;
  void Describe(Fields& f) {
    f("timeLimit", timeLimit);
    f("victimLife", victimLife);
    f("arrowLimits", arrowLimits);
    f("goals", goals);
    f("tutorials", tutorials);
  }
};

}  // namespace vellaby
