#pragma once
// What the command line needs of level play: the level's member of the state dump, whether the
// level has reached its outcome, and the level index a direct boot into a level scene plays.

#include "platform/core/json.h"

namespace vellaby {

struct LevelState {
  /// The "level" member of the state dump; null outside a level scene. Its "props" lists the
  /// props with their states ([{"name", "kind", "state"}], see LevelProps).
  static Json DumpMember();
  /// True once the level is won or lost and its end-of-level dialog is showing.
  static bool OutcomeShowing();
  /// Makes the level of build index `buildIndex` the current level, as choosing it in the level
  /// list would; a scene that is not a level of the current theme is reported and left alone.
  static void PlayLevelScene(int buildIndex);
};

}  // namespace vellaby
