#pragma once
// What the command line needs of level play: the level's member of the state dump, whether the
// level has reached its outcome, and the level index a direct boot into a level scene plays.

#include "platform/core/json.h"

namespace vellaby {

struct LevelState {
  /// The "level" member of the state dump; null outside a level scene. Its "levelId" is the save
  /// entry a win is filed under ("2_1"); its "props" lists the props with their states
  /// ([{"name", "kind", "state"}], see LevelProps).
  static Json DumpMember();
  /// True once the level is won or lost and its end-of-level dialog is showing.
  static bool OutcomeShowing();
  /// Makes the level of build index `buildIndex` the level being played, as choosing it in the
  /// level list would. A level of a theme other than the current one plays with its own level's
  /// settings and files its result under its own theme (GameManager::PlayLevelOfTheme).
  static void PlayLevelScene(int buildIndex);
};

}  // namespace vellaby
