// vellaby-solve: finds a winning script for a level by playing shots in the game's own
// simulation, headless, and writes the best as content/replays/level_<t>_<l>_win.json.
//
// The search goes rope by rope. For each rope still up it aims at its pieces from the level's
// geometry (the bow's launch point and speed, the flat and the lobbed arc), tries small turns
// of each aim and two pulls, and plays every candidate in a run of its own, several at once on
// threads of this process: each worker keeps a copy of its run at the moment the shot is tried
// from (the script so far played once) and every candidate goes on from that copy, ending
// exactly as the whole script played from the first frame would (--replay-each-shot boots and
// replays instead); the shot that cuts most with the fewest hits on the characters joins the
// script. When no shot cuts anything it waits for the ropes to swing elsewhere and aims again.
// When waiting does not help either, the shots of those rounds that cut nothing but changed the
// level (a sheep startled out of a window, a bomb chain set off, a helper struck, a teleport
// taken, a bird brought down, a crate moved: told from the props' states, the archer's place and
// the named props' places, against the same moment without the shot) are tried in turn, and one
// is kept when the search from after it finds a cut. Every ordering is tried without such shots
// before any is tried with them, and runs already played are not played again.
// A three-star win ends the search early; otherwise it goes on within its budget and keeps the
// best tier found.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/content_location.h"
#include "level/game_setting.h"
#include "level/level_description.h"
#include "level/shot_model.h"
#include "sim/level_sim.h"
#include "platform/core/content_error.h"
#include "platform/core/math.h"
#include "platform/core/fields.h"
#include "platform/core/resources.h"
#include "sim/solver.h"

namespace fs = std::filesystem;
using namespace vellaby;

namespace {

struct Script {
  Json opening;  // null when it is the tutorial's tap alone
  std::vector<Shot> shots;
};

/// The shots of a win script (a press, a drag, the release at the drag's last point: the aim
/// and pull) and the events before the first of them.
Script ReadScript(const std::string& path) {
  const Json doc = ParseJson(Resources::ReadFile(path, path), path);
  const Json& ev = doc.at("events");
  Script out;
  Json opening = Json::array();
  for (size_t i = 0; i < ev.size(); ++i) {
    const bool drag = ev[i].value("pointer", "") == "down" && i + 1 < ev.size() &&
                      ev[i + 1].value("pointer", "") == "move";
    if (!drag) {
      if (out.shots.empty()) opening.push_back(ev[i]);
      continue;
    }
    const Json* up = nullptr;
    for (size_t j = i + 1; j < ev.size() && !up; ++j)
      if (ev[j].value("pointer", "") == "up") up = &ev[j];
    if (!up) break;
    const float dx = up->at("x").get<float>() - ev[i].at("x").get<float>();
    const float dy = up->at("y").get<float>() - ev[i].at("y").get<float>();
    Shot s;
    s.pressFrame = ev[i].at("frame").get<int>();
    s.aim = std::atan2(-dy, -dx) * kRad2Deg;
    s.pull = std::sqrt(dx * dx + dy * dy) * 1.5f;
    out.shots.push_back(s);
  }
  // The tutorial's tap alone is what the search opens with anyway.
  const Json tap = ScriptJson({})["events"];
  bool justTheTap = opening.size() == tap.size();
  for (size_t i = 0; justTheTap && i < tap.size(); ++i)
    justTheTap = opening[i].value("pointer", "") == tap[i].value("pointer", "") &&
                 opening[i].at("frame") == tap[i].at("frame") &&
                 std::fabs(opening[i].value("x", 0.0) - tap[i].value("x", 0.0)) < 1e-4 &&
                 std::fabs(opening[i].value("y", 0.0) - tap[i].value("y", 0.0)) < 1e-4;
  if (!justTheTap) out.opening = opening;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Finds a winning script for a level with the game's own simulation", "vellaby-solve"};
  SolveOptions o;
  std::string level, out;
  int scene = -1;
  app.add_option("level", level, "A level description (content/levels/theme_<t>/level_<l>.json)");
  app.add_option("--scene", scene, "The build index of a shipped level instead of a file");
  app.add_option("--content", o.contentDir, "The content folder (default: the source tree's)");
  app.add_option("--budget", o.budget, "The most shots to simulate (default 3000)")->check(CLI::PositiveNumber);
  app.add_option("--workers", o.workers, "Simulations run at once (default 4)")->check(CLI::Range(1, 64));
  app.add_option("--progress", o.progressEvery, "A progress line on stderr every N shots");
  app.add_option("--out", out, "Where to write the script (default: content/replays/level_<t>_<l>_win.json)");
  bool dry = false, windows = false;
  std::string windowsOf;
  app.add_flag("--windows", windows, "Also say how far each shot of the win can turn and still do its part");
  app.add_option("--windows-of", windowsOf,
                 "Say it for this script (a win script) and do not search");
  app.add_flag("--dry-run", dry, "Search and report, write nothing");
  bool replayEach = false;
  app.add_flag("--replay-each-shot", replayEach,
               "Boot and replay the script for every shot instead of going on from kept copies of a run "
               "(slower; finds the same)");
  app.add_flag("--exhaustive", o.exhaustive,
               "Play every candidate of each round and keep the shot that cuts most (the fewest "
               "shots a level takes, at the cost of the whole budget)");
  app.add_option("--min-window", o.minWindow,
                 "Degrees a shot's window of aims should be; a narrower one is traded for the widest "
                 "clean shot of its round (0: keep the first found)");
  app.add_option("--waits", o.maxWaits,
                 "Rounds of 40 frames to wait for a better moment before a shot is given up (default 3)");
  float pace = 0;
  app.add_option("--pace", pace,
                 "Seconds a player takes over each shot: every shot is pressed at least this long "
                 "after the one before it, the first this long after the bow is first up (the "
                 "committed win scripts use 3)")
      ->check(CLI::Range(0.0f, 30.0f));
  float reach = 8, margin = 0;
  app.add_option("--reach", reach, "Degrees either way --windows-of and --centre turn a shot to (default 8)")
      ->check(CLI::Range(0.25f, 45.0f));
  app.add_option("--min-margin", margin,
                 "With --windows-of: exit 1 when a shot's aim is closer than this many degrees to "
                 "either edge of its window");
  bool centre = false;
  app.add_flag("--centre", centre,
               "Turn each shot of the committed win to the middle of its window and write it back "
               "when it still wins with as many stars (no search)");
  std::string from;
  app.add_option("--from", from, "The win script --keep and --centre start from (default: the committed one)");
  int keep = 0;
  app.add_option("--keep", keep,
                 "Keep the first N shots of the committed win script and search on from there");
  CLI11_PARSE(app, argc, argv);
  o.snapshots = !replayEach;
  o.paceFrames = static_cast<int>(std::lround(pace * 60.0f));
  if (o.contentDir.empty()) o.contentDir = FindContent().dir;
  try {
    if (level.empty() == (scene < 0)) throw ContentError("give a level file or --scene N (one of them)");
    LevelDesc d;
    if (!level.empty()) {
      d = ReadLevelDesc(level);
    } else {
      bool found = false;
      for (const std::string& f : FindLevelFiles(o.contentDir)) {
        LevelDesc c = ReadLevelDesc(f);
        if (c.BuildIndex() == scene) {
          d = c;
          found = true;
          break;
        }
      }
      if (!found) throw ContentError("--scene " + std::to_string(scene) + ": no level description has that build index");
    }
    // Says each shot's window; true when every aim is at least `margin` inside both its edges.
    auto print = [&](const std::vector<Shot>& plan, const std::vector<ShotWindow>& w) {
      float narrowest = 1e9f;
      bool inside = true;
      for (size_t k = 0; k < plan.size(); ++k) {
        const bool close = w[k].below < margin || w[k].above < margin;
        fmt::print("  shot {}: aim {:.2f}, pull {:.2f}: window {:.2f} degrees (-{:.2f}, +{:.2f}){}\n", k + 1,
                   plan[k].aim, plan[k].pull, w[k].Width(), w[k].below, w[k].above,
                   close ? fmt::format(": less than {:.2f} degrees from an edge", margin) : "");
        narrowest = std::min(narrowest, w[k].Width());
        inside = inside && !close;
      }
      fmt::print("{}: narrowest window {:.2f} degrees\n", d.file, narrowest);
      return inside;
    };
    auto report = [&](const std::vector<Shot>& plan) { return print(plan, ShotWindows(d, o, plan, 0.25f, reach)); };
    if (!windowsOf.empty()) {
      const Script script = ReadScript(windowsOf);
      o.opening = script.opening;
      return report(script.shots) ? 0 : 1;
    }
    // A committed win that opens otherwise than with the tutorial's tap keeps its opening.
    const fs::path committed = from.empty() ? fs::path(o.contentDir) / d.WinScriptPath() : fs::path(from);
    if (fs::exists(committed)) {
      const Script script = ReadScript(committed.string());
      o.opening = script.opening;
      if (keep > static_cast<int>(script.shots.size()))
        throw ContentError("--keep " + std::to_string(keep) + ": the committed win has fewer shots");
      o.prefix.assign(script.shots.begin(), script.shots.begin() + keep);
    } else if (keep > 0) {
      throw ContentError("--keep: no committed win script for this level");
    }
    auto write = [&](const std::vector<Shot>& plan, int stars) {
      const fs::path path = out.empty() ? fs::path(o.contentDir) / d.WinScriptPath() : fs::path(out);
      Json doc = ScriptJson(plan, o.opening.is_null());
      Json withStars;
      withStars["solver"] = {{"stars", stars}, {"shots", static_cast<int>(plan.size())}};
      Json events = o.opening.is_array() ? o.opening : Json::array();
      for (const Json& e : doc["events"]) events.push_back(e);
      withStars["events"] = events;
      std::ofstream(path) << withStars.dump(1) << "\n";
      fmt::print("wrote {}\n", path.string());
    };
    if (centre) {
      if (!fs::exists(committed)) throw ContentError("--centre: no committed win script for this level");
      const Json was = ParseJson(Resources::ReadFile(committed.string(), committed.string()), committed.string());
      const int stars = was.contains("solver") ? was["solver"].value("stars", 0) : 0;
      const CentredPlan c = CentreShots(d, o, ReadScript(committed.string()).shots, reach);
      const bool inside = print(c.plan, c.windows);
      if (c.outcome.state != 2 || c.outcome.stars < stars) {
        fmt::print("{}: the centred script ends with {} star(s), not {}; nothing written\n", d.file,
                   c.outcome.state == 2 ? c.outcome.stars : 0, stars);
        return 1;
      }
      if (!dry) write(c.plan, c.outcome.stars);
      return inside ? 0 : 1;
    }
    SolveResult r = Solve(d, o);
    if (!r.won) {
      fmt::print("{}: no win found in {} shots (best: {} of {} characters down)\n", d.file, r.shots,
                 r.bestRescued, d.ropes.size());
      return 1;
    }
    fmt::print("{}: {} star(s), {} shot(s), {:.2f} s left, {} shots simulated\n", d.file, r.stars,
               r.plan.size(), r.timeLeft, r.shots);
    if (windows) report(r.plan);
    if (!dry) write(r.plan, r.stars);
    return r.stars >= 1 ? 0 : 1;
  } catch (const ContentError& e) {
    fmt::print(stderr, "vellaby-solve: {}\n", e.what());
    return 2;
  }
}
