#include "level/level_check.h"

#include <filesystem>
#include <regex>

#include "level/game_setting.h"
#include "platform/core/content_error.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace vellaby {
namespace fs = std::filesystem;

std::string LevelProblem::Line() const {
  std::string s;
  for (const std::string* part : {&file, &object, &what})
    if (!part->empty()) s += (s.empty() ? "" : ": ") + *part;
  return s;
}

bool RopeReachable(const ShotModel& m, const LevelDesc& level, size_t rope) {
  // Every aim the archer can take facing the ropes, at a few pulls from the weakest that shoots
  // to the strongest that counts; a quarter degree apart is finer than a rope piece at 20 units.
  for (float pull : {m.maxPull, 0.4f, 0.3f, 0.2f, m.minPull + 0.01f})
    for (float aim = -85; aim <= 89; aim += 0.25f) {
      FlightEnd e = TraceShot(m, level, aim, pull);
      if (e.rope == static_cast<int>(rope)) return true;
    }
  // Another rope in the way may be cut first; try again with each of the others gone.
  std::vector<bool> cut(level.ropes.size(), true);
  cut[rope] = false;
  for (float pull : {m.maxPull, 0.35f, 0.2f})
    for (float aim = -85; aim <= 89; aim += 0.25f)
      if (TraceShot(m, level, aim, pull, cut).rope == static_cast<int>(rope)) return true;
  return false;
}

namespace {

std::string RopeName(size_t i, const RopeDesc& r) {
  return "ropes[" + std::to_string(i) + "] (" + r.id + ")";
}

void CheckSetting(const LevelDesc& level, const ThemeDesc& theme, const std::string& contentDir,
                  std::vector<LevelProblem>& out) {
  const std::string path = (fs::path(contentDir) / theme.setting).string();
  auto problem = [&](const std::string& object, const std::string& what) {
    out.push_back({theme.setting, object, what});
  };
  GameSetting s;
  try {
    Json doc = ParseJson(Resources::ReadFile(path, theme.setting), theme.setting);
    ReadFields(doc, [&s](Fields& f) { s.Describe(f); }, nullptr, theme.setting);
  } catch (const ContentError& e) {
    out.push_back({theme.file, "setting", e.what()});
    return;
  }
  if (static_cast<int>(s.arrowLimits.size()) <= level.level)
    problem("arrowLimits", "has no arrow limit for level " + std::to_string(level.level) + " (" +
                               level.file + "); it lists " + std::to_string(s.arrowLimits.size()));
  else if (s.arrowLimits[level.level] < 1)
    problem("arrowLimits", "gives level " + std::to_string(level.level) + " no arrows");
  if (s.goals.empty()) problem("goals", "is empty: a win would always rate one star");
  // The first goal met decides the stars, so the table must go from the hardest to the easiest.
  for (size_t i = 1; i < s.goals.size(); ++i) {
    const Goal& a = s.goals[i - 1];
    const Goal& b = s.goals[i];
    if (b.stars >= a.stars || b.lifeRate > a.lifeRate || b.timeRequire < a.timeRequire)
      problem("goals[" + std::to_string(i) + "]",
              "is out of order: each goal must give fewer stars and ask no more than the one before "
              "(stars " + std::to_string(a.stars) + " then " + std::to_string(b.stars) + ")");
  }
  if (s.timeLimit <= 0) problem("timeLimit", "is not above 0");
}

}  // namespace

std::vector<LevelProblem> CheckLevel(const LevelDesc& level, const ThemeDesc& theme,
                                     const std::string& contentDir, const ShotModel& model) {
  std::vector<LevelProblem> out;
  auto problem = [&](const std::string& object, const std::string& what) {
    out.push_back({level.file, object, what});
  };
  std::error_code ec;
  // The tools find a level by its file name, the game by the numbers inside it.
  std::smatch m;
  const std::string path = fs::path(level.file).generic_string();
  static const std::regex place(".*theme_([0-9]+)/level_([0-9]+)\\.json");
  if (std::regex_match(path, m, place) &&
      (std::stoi(m[1]) != level.theme || std::stoi(m[2]) != level.level))
    problem("theme, level", "say " + std::to_string(level.theme) + ", " + std::to_string(level.level) +
                                " but the file is level " + std::string(m[2]) + " of theme " + std::string(m[1]));
  if (level.ropes.empty()) problem("ropes", "the level has no rope to cut");
  std::vector<Box> solid;
  std::vector<std::string> solidNames;
  for (size_t i = 0; i < level.walls.size(); ++i) {
    solid.push_back(BoxOf(level.walls[i]));
    solidNames.push_back("wall " + level.walls[i].name);
  }
  for (size_t i = 0; i < level.platforms.size(); ++i) {
    solid.push_back(BoxOf(level.platforms[i]));
    solidNames.push_back("platform " + level.platforms[i].name);
  }
  const std::string chars = theme.doc.value("characterSprites", "");
  for (size_t i = 0; i < level.ropes.size(); ++i) {
    const RopeDesc& r = level.ropes[i];
    if (r.character.empty()) {
      problem(RopeName(i, r), "has no character hanging from it");
      continue;
    }
    if (!fs::is_regular_file(fs::path(contentDir) / (chars + r.character + "_body.svg"), ec))
      problem(RopeName(i, r), "character \"" + r.character + "\" has no sprites (" + chars +
                                  r.character + "_body.svg)");
    const RopeGeometry g = GeometryOf(r);
    const Box body{g.bodyCentre, g.bodyHalfSize};
    for (size_t w = 0; w < solid.size(); ++w) {
      if (body.Overlaps(solid[w])) problem(RopeName(i, r), "its character overlaps the " + solidNames[w]);
      for (Vec2 c : g.segmentCentres)
        if (solid[w].Contains(c)) {
          problem(RopeName(i, r), "its rope runs through the " + solidNames[w]);
          break;
        }
    }
    if (body.centre.y - body.half.y < model.groundY)
      problem(RopeName(i, r), "its character hangs into the ground");
    if (!RopeReachable(model, level, i))
      problem(RopeName(i, r), "no shot the bow can make reaches its rope");
  }
  for (size_t i = 0; i < level.props.size(); ++i) {
    const PropDesc& p = level.props[i];
    if (!fs::is_regular_file(fs::path(contentDir) / p.templatePath, ec))
      problem("props[" + std::to_string(i) + "]" + (p.id.empty() ? "" : " (" + p.id + ")"),
              "template \"" + p.templatePath + "\" is missing");
  }
  CheckSetting(level, theme, contentDir, out);
  return out;
}

std::vector<LevelProblem> CheckLevelFile(const std::string& levelPath, const std::string& contentDir,
                                         const ShotModel& model) {
  try {
    LevelDesc level = ReadLevelDesc(levelPath, /*strict=*/false);
    ThemeDesc theme = ReadThemeDesc(ThemeFileFor(levelPath));
    return CheckLevel(level, theme, contentDir, model);
  } catch (const ContentError& e) {
    return {{"", "", e.what()}};  // the message names the file and the entry
  }
}

int LogLevelProblems(int buildIndex, const std::string& contentDir) {
  for (const std::string& file : FindLevelFiles(contentDir)) {
    try {
      if (ReadLevelDesc(file, false).BuildIndex() != buildIndex) continue;
    } catch (const ContentError& e) {
      continue;  // another level's fault; its own load reports it
    }
    const std::vector<LevelProblem> found = CheckLevelFile(file, contentDir);
    for (const LevelProblem& p : found) Log::Warning("level check: {}", p.Line());
    return static_cast<int>(found.size());
  }
  return 0;
}

}  // namespace vellaby
