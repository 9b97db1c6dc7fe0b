#pragma once
// A level as its author writes it: where the archer stands, which characters hang from which
// ropes, the walls, platforms and props, and the level's place in its theme. The theme's file
// fills in the rest (camera, backdrop, ground, archers, HUD, effect pools), and CompileLevel turns
// the pair into the scene the engine loads. The level tools (compiler, checker, solver) all read
// levels through here, so they agree on what a level is.
//
//   level file:  content/levels/theme_<t>/level_<l>.json
//   theme file:  content/levels/theme_<t>/theme.json
//   scene:       content/scenes/levels/level_<t>_<l>.json (build index 3 + t * 10 + l)

#include <optional>
#include <string>
#include <vector>

#include "level/game_setting.h"
#include "platform/core/json.h"
#include "platform/core/math.h"
#include "progress/catalogue_limits.h"

namespace vellaby {

/// Rope pieces and characters are laid out in the character's own units, then scaled by this.
inline constexpr double kCharacterScale = 1.25;
/// The length of one rope piece before the character's scale.
inline constexpr double kRopeSegment = 0.25;
/// Build index of a theme's first level, and levels per theme.
inline constexpr int kFirstLevelScene = 3;
inline constexpr int kLevelsPerTheme = 10;

// What a level file may hold at most. Every count and size is bounded so that a mistyped number
// is a message naming it rather than a scene of millions of objects or a build index past an int.
/// Theme numbers go from 0 to kMaxThemes - 1 (progress/catalogue_limits.h; the shipped catalogue
/// holds far fewer).
inline constexpr size_t kMaxRopes = 16;
inline constexpr int kMaxRopePieces = 40;
inline constexpr size_t kMaxWalls = 32;
inline constexpr int kMaxWallBricks = 60;
inline constexpr size_t kMaxPlatforms = 32;
inline constexpr int kMaxPlatformPlanks = 30;
inline constexpr size_t kMaxProps = 64;
/// Ids, names, characters and templates, in characters; and the author's comment.
inline constexpr size_t kMaxLevelText = 200;
inline constexpr size_t kMaxLevelComment = 4000;
/// Positions lie within this many units of the origin, either way (the camera shows 9.6 by 5.4).
inline constexpr double kMaxLevelCoordinate = 50;
/// A prop's scale, either way, on each axis: a prefab drawn a hundred times its size is a typo.
inline constexpr double kMaxPropScale = 10;

struct RopeDesc {
  std::string id;         // unique in the level; the ids of its pieces derive from it
  std::string character;  // the sprite set: "girl", "farmer", ...; empty is an error
  Vec2 anchor{};          // the ring the rope hangs from, world units
  int length = 0;         // rope pieces
  Json anchorJson;        // the anchor as written, so the scene carries the author's numbers
};

struct WallDesc {
  std::string name;
  double x = 0;       // centre
  double bottom = 0;  // foot
  int height = 0;     // bricks, one unit each
  Json xJson, bottomJson;
};

struct PlatformDesc {
  std::string name;
  Vec2 position{};  // centre
  int tiles = 0;    // planks, 1.28 units each
  Json positionJson;
};

struct PropDesc {
  std::string templatePath;  // a prefab under content/, e.g. "prefabs/level/tnt_bomb.json"
  std::string id;            // optional
  std::string name;          // optional; the prefab's own name when not given
  Json position;             // as the scene writes them; null when not given
  Json rotation;
  Json scale;
  Json overrides;
};

/// A player's level carries its own arrows, time and star goals in place of the theme's setting.
inline constexpr int kMaxLevelArrows = 99;
inline constexpr double kMaxLevelSeconds = 600;
struct LevelLimits {
  int arrows = 5;
  float timeLimit = 35;
  std::vector<Goal> goals;  // hardest first, as in a GameSetting
};

struct LevelDesc {
  std::string file;  // where it was read from, for messages
  int theme = 0;
  int level = 0;
  std::string name;  // the scene's name; "Level_<t>_<l>" when not given
  Vec2 archer{-7.2f, -4.2f};  // the archer's feet
  Json archerJson;
  bool companion = false;  // each archer carries the theme's companion bird
  std::vector<RopeDesc> ropes;
  std::vector<WallDesc> walls;
  std::vector<PlatformDesc> platforms;
  std::vector<PropDesc> props;
  /// A player's level: who made it, the limits it plays with (it files no result in the save
  /// record), and what the solver found (stars, shots, the winning script); null when unproven.
  std::string author;
  std::optional<LevelLimits> limits;
  Json proof;

  int BuildIndex() const { return kFirstLevelScene + theme * kLevelsPerTheme + level; }
  std::string SceneName() const;
  /// "scenes/levels/level_<t>_<l>.json", relative to content/.
  std::string ScenePath() const;
  /// "replays/level_<t>_<l>_win.json", relative to content/.
  std::string WinScriptPath() const;
};

struct ThemeDesc {
  std::string file;
  Json doc;  // the theme file as written; CompileLevel reads its templates
  /// The GameSetting asset the theme's levels use, relative to content/.
  std::string setting;
};

/// Reads a level file. Throws ContentError naming the file and the entry on a mistake (an
/// unknown key, a wrong kind of value, a number or list past its bound, a position outside the
/// level; no ropes at all, or a rope without a character, only when `strict`).
LevelDesc ReadLevelDesc(const std::string& path, bool strict = true);
/// The same for a level already parsed; `file` names it in messages and finds its theme file.
LevelDesc ReadLevelDescJson(const Json& doc, const std::string& file, bool strict = true);
/// The theme's GameSetting (under `contentDir`) with the level's own limits put in when it has
/// them: every level of the setting gets its arrows, the time limit and goals are its own.
/// Throws ContentError when the setting does not read.
Json LevelSettingJson(const LevelDesc& level, const ThemeDesc& theme, const std::string& contentDir);
/// Throws ContentError, naming the level file, unless the theme catalogue under `contentDir`
/// (config/themes.json) holds the level's theme and, within it, the level: a level past the
/// catalogue is a scene no player can reach.
void CheckInCatalogue(const LevelDesc& level, const std::string& contentDir);
/// Reads the theme file beside a level file (theme.json in the same folder).
ThemeDesc ReadThemeDesc(const std::string& path);
std::string ThemeFileFor(const std::string& levelPath);

/// The scene of a level. `contentDir` is where prop templates are looked up; an unknown one is a
/// ContentError naming the level file and the entry.
Json CompileLevel(const LevelDesc& level, const ThemeDesc& theme, const std::string& contentDir);
/// The scene as the committed file holds it (one-space indent, a newline at the end).
std::string SceneText(const Json& scene);

/// Every level file under content/levels/, sorted by theme then level.
std::vector<std::string> FindLevelFiles(const std::string& contentDir);

/// Where a level's rope pieces and its character's body lie, in world units.
struct RopeGeometry {
  std::vector<Vec2> segmentCentres;  // top piece first
  double segmentHalfLength = 0;
  double segmentHalfWidth = 0;
  Vec2 bodyCentre{};
  Vec2 bodyHalfSize{};
};
RopeGeometry GeometryOf(const RopeDesc& rope);

/// An axis-aligned box, world units.
struct Box {
  Vec2 centre{};
  Vec2 half{};
  bool Contains(Vec2 p, double margin = 0) const;
  bool Overlaps(const Box& o) const;
};
Box BoxOf(const WallDesc& w);
Box BoxOf(const PlatformDesc& p);

}  // namespace vellaby
