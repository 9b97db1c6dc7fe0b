#pragma once
// The level checker: what is wrong with a level as its author wrote it, one problem per line,
// each naming the file and the object. The checker tool prints them and fails on any; a debug
// build of the game logs them when the level loads.

#include <string>
#include <vector>

#include "level/level_description.h"
#include "level/shot_model.h"

namespace vellaby {

struct LevelProblem {
  std::string file;
  std::string object;  // "ropes[1] (farmer)", "goals", "arrowLimits", ...
  std::string what;
  /// "file: object: what"; a level file that does not read has only `what`, naming both.
  std::string Line() const;
};

/// Checks a level file and its theme, reading prop templates and the theme's GameSetting from
/// `contentDir`. A level file that does not read at all is one problem.
std::vector<LevelProblem> CheckLevelFile(const std::string& levelPath, const std::string& contentDir,
                                         const ShotModel& model = {});

/// The checks on a level already read.
std::vector<LevelProblem> CheckLevel(const LevelDesc& level, const ThemeDesc& theme,
                                     const std::string& contentDir, const ShotModel& model = {});

/// Checks the description of the level at `buildIndex` (found under `contentDir`/levels) and
/// logs a warning per problem; a scene without a description is left alone. Returns the count.
/// Debug builds call it when a level starts.
int LogLevelProblems(int buildIndex, const std::string& contentDir);

/// Whether some shot the bow can make cuts rope `rope` (walls and platforms in the way count).
bool RopeReachable(const ShotModel& m, const LevelDesc& level, size_t rope);

}  // namespace vellaby
