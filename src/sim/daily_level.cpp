/*
 * Turns a date into a proven level, or checks a level from elsewhere, by the same two steps: the
 * cheaper content check first, then the solver's search. A level with any problem never reaches
 * the solver. The daily path tries seed after seed and returns the first level that passes, while
 * the download path gives one verdict on one level. The stop flag in the options is shared with
 * the solver and read again here between steps.
 */
#include "sim/daily_level.h"

#include "level/level_check.h"
#include "level/level_description.h"
#include "level/level_generator.h"
#include "platform/core/content_error.h"
#include "sim/solver.h"

namespace vellaby {

std::vector<std::string> CheckGeneratedLevel(const Json& level, const std::string& contentDir) {
  std::vector<std::string> out;
  // A ContentError from reading the level, the catalogue or the theme becomes one more entry in
  // the list, so callers handle unreadable and faulty levels alike.
  try {
    const LevelDesc d = ReadGeneratedLevel(level, contentDir);
    CheckInCatalogue(d, contentDir);
    const ThemeDesc theme = ReadThemeDesc(ThemeFileFor(d.file));
    for (const LevelProblem& p : CheckLevel(d, theme, contentDir)) out.push_back(p.object + ": " + p.what);
  } catch (const ContentError& e) {
    out.push_back(e.what());
  }
  return out;
}

bool ProveLevel(const Json& level, const DailyOptions& options, Json* proof, int* simulated, int minStars) {
  const LevelDesc d = ReadGeneratedLevel(level, options.contentDir);
  SolveOptions o;
  o.contentDir = options.contentDir;
  o.budget = options.budget;
  o.workers = options.workers;
  o.progressEvery = 0;
  // A player aims with a mouse: a shot the solver finds keeps a window of aims a hand can hit.
  o.minWindow = 2.0f;
  o.stop = options.stop;
  const SolveResult r = Solve(d, o);
  // Counted before the verdict, so lost and stopped searches add their shots too.
  if (simulated) *simulated += r.shots;
  // A stopped search returns false even if it had won, so callers must look at the flag to tell a
  // stop from a loss.
  if (options.Stopped() || !r.won || r.stars < minStars) return false;
  if (proof)
    *proof = {{"stars", r.stars}, {"shots", static_cast<int>(r.plan.size())}, {"script", ScriptJson(r.plan)["events"]}};
  return true;
}

DailyLevel MakeDailyLevel(const std::string& date, const DailyOptions& options) {
  if (!IsDailyDate(date)) throw ContentError("\"" + date + "\" is not a date (YYYY-MM-DD)");
  DailyLevel out;
  out.date = date;
  for (int attempt = 0; attempt < options.attempts; ++attempt) {
    if (options.Stopped()) break;
    const std::string seed = DailySeed(date, attempt);
    Json level = GenerateLevel(seed, date);
    const std::vector<std::string> problems = CheckGeneratedLevel(level, options.contentDir);
    if (!problems.empty()) {
      out.rejected.push_back(seed + ": " + problems.front());
      continue;
    }
    Json proof;
    bool proven = false;
    try {
      proven = ProveLevel(level, options, &proof, &out.simulated);
    } catch (const ContentError& e) {
      out.rejected.push_back(seed + ": " + e.what());
      continue;
    }
    // Must come before the test of proven: a stop also leaves it false, and the seed would be
    // listed as rejected without a full search.
    if (options.Stopped()) break;
    if (!proven) {
      out.rejected.push_back(seed + ": no three-star win within " + std::to_string(options.budget) + " shots");
      continue;
    }
    out.seed = seed;
    out.attempt = attempt;
    out.stars = proof["stars"].get<int>();
    out.shots = proof["shots"].get<int>();
    level["proof"] = proof;
    out.level = std::move(level);
    return out;
  }
  out.stopped = options.Stopped();
  return out;
}

Json VerifyDownloadedLevel(const Json& level, const DailyOptions& options, std::string* why) {
  const std::vector<std::string> problems = CheckGeneratedLevel(level, options.contentDir);
  if (!problems.empty()) {
    if (why) *why = problems.front();
    return nullptr;
  }
  Json proof;
  try {
    // One star is enough here: a two-star win passes, though the daily level's default of three
    // would refuse it.
    if (!ProveLevel(level, options, &proof, nullptr, 1)) {
      if (options.Stopped()) {
        if (why) *why = "stopped";
        return nullptr;
      }
      if (why) *why = "the solver found no win within " + std::to_string(options.budget) + " shots";
      return nullptr;
    }
  } catch (const ContentError& e) {
    if (why) *why = e.what();
    return nullptr;
  }
  Json out = level;
  // Overwrites any proof the level brought with it.
  out["proof"] = proof;
  return out;
}

std::string DailyLevelText(const Json& level) { return level.dump(2) + "\n"; }

}  // namespace vellaby
