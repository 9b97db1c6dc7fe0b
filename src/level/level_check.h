#pragma once
// The level checker: what is wrong with a level as its author wrote it, one problem per line,
// each naming the file and the object. The checker tool prints them and fails on any; a debug
// build of the game logs them when the level loads.

#include <string>
#include <vector>

#include "level/level_description.h"
#include "level/shot_model.h"

namespace vellaby {

class Engine;

struct LevelProblem {
  std::string file;
  std::string object;  // "ropes[1] (farmer)", "goals", "arrowLimits", ...
  std::string what;
  /// "file: object: what"; a level file that does not read has only `what`, naming both.
  std::string Line() const;
};

/// Checks a level file and its theme, reading prop templates and the theme's GameSetting from
/// `contentDir`. A level file that does not read at all is one problem. With an `engine` (whose
/// registry holds the game's components, its content folder `contentDir`), the level is also
/// compiled and its scene built asleep by the game's own loader, so whatever the game would
/// refuse to load is a problem here too, naming the file, the object and the field.
std::vector<LevelProblem> CheckLevelFile(const std::string& levelPath, const std::string& contentDir,
                                         const ShotModel& model = {}, Engine* engine = nullptr,
                                         bool traceShots = true);

/// Builds a compiled level scene asleep in `engine` as the game's loader does, and throws it
/// away; no hook runs. Throws ContentError naming `file`, the object and the field.
void BuildSceneAsleep(Engine& engine, const Json& scene, const std::string& file);

/// Compiles the level and builds its scene asleep; what the compiler or the loader refuses is
/// one problem (none when both take it).
std::vector<LevelProblem> CheckLevelLoads(const LevelDesc& level, const ThemeDesc& theme,
                                          const std::string& contentDir, Engine& engine);

/// The checks on a level already read. `traceShots` false leaves out the reach of the bow's
/// shots, the one check that takes long.
std::vector<LevelProblem> CheckLevel(const LevelDesc& level, const ThemeDesc& theme,
                                     const std::string& contentDir, const ShotModel& model = {},
                                     bool traceShots = true);

/// Checks the description of the level at `buildIndex` (found under `contentDir`/levels) and
/// logs a warning per problem; a scene without a description is left alone. Returns the count.
/// Debug builds call it when a level starts.
/// A scene loaded from a file (no build index) is found by its name instead.
int LogLevelProblems(int buildIndex, const std::string& contentDir, bool traceShots = true,
                     const std::string& sceneName = "");

/// Whether the scene at `scenePath` is not the one the shipped build list (`contentDir`/build.json)
/// names at `buildIndex`: a scene from a file, an editor or a build list of its own. Such a level
/// is checked when it starts in release builds too.
bool OutsideShippedBuild(int buildIndex, const std::string& scenePath, const std::string& contentDir);

/// Whether some shot the bow can make from where the archer stands cuts rope `rope` (walls and
/// platforms in the way count).
bool RopeReachable(const ShotModel& m, const LevelDesc& level, size_t rope);

/// A prop a flight can use: a teleport (the arrow is used up and the archer stands at its
/// position from then on), a helper archer (struck, it fires its own arrow along its facing,
/// both ways for a double helper, any way for one that turns) or an icicle (struck, it drops
/// straight down, cutting the ropes under it, until it lands on something solid).
struct ReachProp {
  enum Kind { Teleport, Helper, Icicle };
  Kind kind = Helper;
  size_t prop = 0;  // index into the level's props
  Vec2 centre{};    // of its trigger circle
  float radius = 0;
  Vec2 at{};        // the teleport's new feet, or where a helper's arrow leaves
  float facing = 0; // a helper's aim, degrees
  bool both = false, turns = false;
  float speed = 0;  // a helper's arrow, units per second
  Vec2 half{};      // an icicle's box: struck inside it, and as wide when it falls
};

/// The teleports and helpers among the level's props, read from their templates and overrides.
std::vector<ReachProp> ReachPropsOf(const LevelDesc& level, const std::string& contentDir);

/// What some chain of shots reaches: the bow from where the archer stands and from every
/// teleport a shot reaches, and the arrow of every helper a shot strikes. Errs towards
/// "reachable" as the shot model does (a teleport is used once, a turning helper waits for no
/// one; neither is held against it).
struct Reach {
  std::vector<bool> ropes;  // by rope
  std::vector<bool> props;  // by index into ReachPropsOf
  /// Ropes reached by the bow from where the archer stands, with nothing else's help.
  std::vector<bool> direct;
};
Reach ReachOf(const ShotModel& m, const LevelDesc& level, const std::vector<ReachProp>& props);

/// What the player sees of a level: the camera's view and the HUD's widgets over it, in world
/// units, read from the theme's camera and HUD prefab. A widget's box is its rectangle grown by
/// `kHudClearance`, so a ring just beside the pause button counts as under it.
struct LevelView {
  Box camera;
  struct Widget {
    std::string name;
    Box box;
  };
  std::vector<Widget> widgets;
  static constexpr float kHudClearance = 0.15f;
};
/// Throws ContentError when the theme's HUD prefab does not read.
LevelView ViewOf(const ThemeDesc& theme, const std::string& contentDir);

/// The pictures of a hanging character as the compiler places them, world units: the ring's
/// beam above the anchor, the rope pieces, and the body with its life bar.
struct CharacterBoxes {
  Box anchor;
  std::vector<Box> rope;
  std::vector<Box> character;
};
CharacterBoxes BoxesOf(const RopeDesc& rope);

}  // namespace vellaby
