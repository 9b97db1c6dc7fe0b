// vellaby-check-level: checks level descriptions and prints one line per problem, naming the
// file and the object; exits 1 on any. Besides what the description itself shows (see
// level/level_check.h), it plays the level's committed win script in the game, headless, and
// reports a time limit the script cannot win within, and a build list that does not hold the
// level's scene at its build index.
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "sim/components.h"
#include "app/content_location.h"
#include "level/game_setting.h"
#include "level/level_check.h"
#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace fs = std::filesystem;
using namespace vellaby;

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

void CheckBuildList(const LevelDesc& level, const std::string& content, std::vector<LevelProblem>& out) {
  // A missing file, broken JSON or an absent scene list becomes one problem line, and the run goes
  // on to the other checks.
  try {
    Json doc = ParseJson(Resources::ReadFile((fs::path(content) / "build.json").string(), "build.json"),
                         "build.json");
    const Json& scenes = doc.at("scenes");
    const int i = level.BuildIndex();
    // The size is compared first, so a list that is too short is reported without reading past its
    // end.
    if (i >= static_cast<int>(scenes.size()) || scenes[i] != level.ScenePath())
      out.push_back({"build.json", "scenes[" + std::to_string(i) + "]",
                     "should be " + level.ScenePath() + " for " + level.file});
  } catch (const std::exception& e) {
    out.push_back({"build.json", "scenes", e.what()});
  }
}

/// Plays the committed win script in the game and says what went wrong, if anything.
void CheckWinScript(const LevelDesc& level, const std::string& content, const fs::path& game,
                    std::vector<LevelProblem>& out) {
  const fs::path script = fs::path(content) / level.WinScriptPath();
  std::error_code ec;
  if (!fs::is_regular_file(script, ec)) return;  // not solved yet
  // The process id keeps two runs of the tool apart. Every level of one run uses the same folder,
  // so it is emptied first; a state file left by the level before could otherwise pass for this
  // one's result.
  const fs::path dir = fs::temp_directory_path() / ("vellaby-check-" + std::to_string(getpid()));
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  // The game plays in a process of its own, with its data in the scratch folder, and its output is
  // thrown away. The state file and the exit status are all that comes back.
  const std::string cmd = Quote(game.string()) + " --headless --content " + Quote(content) +
                          " --data-dir " + Quote((dir / "data").string()) + " --scene " +
                          std::to_string(level.BuildIndex()) + " --input " + Quote(script.string()) +
                          " --until-outcome --dump-state " + Quote((dir / "state.json").string()) +
                          " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  Json dump;
  // A missing or unreadable state file leaves the dump null, which holds no level entry and so is
  // reported below as not played to an outcome.
  try {
    dump = ParseJson(Resources::ReadFile((dir / "state.json").string(), "state dump"), "state dump");
  } catch (const ContentError&) {
  }
  // The state is in memory by now, and removing the folder here covers every return that follows.
  fs::remove_all(dir, ec);
  const std::string object = level.WinScriptPath();
  // The status must show a normal exit before an exit code can be taken from it, and the level
  // entry must exist before it is looked at.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !dump.contains("level") || dump["level"].is_null()) {
    out.push_back({level.file, object, "the game did not play it to an outcome (" + cmd + ")"});
    return;
  }
  const Json& l = dump["level"];
  const std::string state = l.value("state", "");
  if (state == "Success") return;
  // A missing time reads as 1.0, so the time limit is blamed only when the dump really shows none
  // left; other failures get the general message at the end.
  if (state == "Fail" && l.value("curTime", 1.0) <= 0.0) {
    // The time limit belongs to the theme's settings, so the problem names that file instead of
    // the level. These words stand in when the theme cannot be read.
    std::string setting = "the theme's settings";
    try {
      setting = ReadThemeDesc(ThemeFileFor(level.file)).setting;
    } catch (const ContentError&) {
    }
    out.push_back({setting, "timeLimit",
                   "is too short for " + object + ", the committed win script of " + level.file +
                       ": the time ran out"});
  }
  else
    out.push_back({level.file, object, "does not win the level (it ends in " + state + ")"});
}

/// The --reach report: what each rope needs and what the bow's shots can use on the way.
void PrintReach(const std::string& file, const std::string& content) {
  try {
    const LevelDesc level = ReadLevelDesc(file, false);
    const std::vector<ReachProp> props = ReachPropsOf(level, content);
    const Reach reach = ReachOf(ShotModel{}, level, props);
    for (size_t i = 0; i < level.ropes.size(); ++i)
      fmt::print("{}: ropes[{}] ({}): {}\n", file, i, level.ropes[i].id,
                 reach.direct[i] ? "reached from the bow"
                 : reach.ropes[i] ? "reached only through a teleport or a helper"
                                  : "not reached");
    for (size_t i = 0; i < props.size(); ++i) {
      const PropDesc& p = level.props[props[i].prop];
      fmt::print("{}: props[{}]{}: {} {}\n", file, props[i].prop, p.id.empty() ? "" : " (" + p.id + ")",
                 props[i].kind == ReachProp::Teleport ? "teleport"
                 : props[i].kind == ReachProp::Icicle ? "icicle"
                                                      : "helper",
                 reach.props[i] ? "reached" : "not reached");
    }
  } catch (const ContentError&) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Checks level descriptions; one line per problem", "vellaby-check-level"};
  std::string content, game;
  bool noPlay = false, showReach = false;
  std::vector<std::string> files;
  app.add_option("--content", content, "The content folder (default: the source tree's)");
  app.add_option("--game", game, "The vellaby binary that plays the win scripts (default: beside this tool)");
  app.add_flag("--no-play", noPlay, "Do not play the committed win scripts");
  app.add_flag("--reach", showReach,
               "Also say, per rope, whether the bow reaches it from where the archer stands or only "
               "through a teleport or a helper, and which teleports and helpers a shot reaches");
  app.add_option("levels", files, "Level files (default: every file under content/levels/)");
  CLI11_PARSE(app, argc, argv);
  if (content.empty()) content = FindContent().dir;
  if (content.empty() || !fs::is_directory(content)) {
    fmt::print(stderr, "vellaby-check-level: no content folder (give one with --content DIR)\n");
    return 2;
  }
  if (game.empty()) {
    std::error_code ec;
    game = (fs::read_symlink("/proc/self/exe", ec).parent_path() / "vellaby").string();
  }
  if (files.empty()) files = FindLevelFiles(content);
  if (files.empty()) {
    fmt::print(stderr, "vellaby-check-level: no level files under {}/levels\n", content);
    return 2;
  }
  const bool play = !noPlay && fs::is_regular_file(game);
  if (!noPlay && !play) fmt::print(stderr, "vellaby-check-level: {} not found; win scripts not played\n", game);
  // The game's own loader builds each level's scene (asleep, thrown away), so whatever the game
  // would refuse is a problem here too.
  Log::SetStderrLevel(LogLevel::Error);
  EngineOptions eo;
  eo.contentDir = content;
  Engine engine(eo);
  RegisterComponents(engine.registry());
  int problems = 0;
  for (const std::string& file : files) {
    std::vector<LevelProblem> found = CheckLevelFile(file, content, {}, &engine);
    if (found.empty() || !found.front().file.empty()) {
      try {
        LevelDesc level = ReadLevelDesc(file, false);
        try {
          CheckInCatalogue(level, content);
        } catch (const ContentError& e) {
          found.push_back({"", "", e.what()});
        }
        CheckBuildList(level, content, found);
        // A setting that gives the level no arrows, no time or no life already says why the
        // script cannot win; playing it would only blame the time limit.
        const bool settingSound = std::none_of(found.begin(), found.end(), [](const LevelProblem& p) {
          return p.object.starts_with("arrowLimits") || p.object == "timeLimit" || p.object == "victimLife";
        });
        if (play && settingSound) CheckWinScript(level, content, game, found);
      } catch (const ContentError&) {
      }
    }
    for (const LevelProblem& p : found) fmt::print("{}\n", p.Line());
    if (showReach) PrintReach(file, content);
    problems += static_cast<int>(found.size());
  }
  if (problems) fmt::print(stderr, "vellaby-check-level: {} problem(s)\n", problems);
  return problems ? 1 : 0;
}
