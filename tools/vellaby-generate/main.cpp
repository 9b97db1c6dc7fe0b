// vellaby-generate: prints the daily level of a date, a level description with its proof, as the
// game caches it. The level is generated from the date as a seed, checked and proven three-star
// solvable by the solver within a small budget; a seed whose level is not proven gives way to
// the next ("<date>#1", ...), each said on standard error.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <ctime>

#include "app/content_location.h"
#include "level/level_generator.h"
#include "platform/core/content_error.h"
#include "sim/daily_level.h"

using namespace vellaby;

int main(int argc, char** argv) {
  CLI::App app{"Print the daily level of a date (UTC), proven solvable"};
  std::string date;
  DailyOptions o;
  app.add_option("--date", date, "The date, YYYY-MM-DD (today's, UTC, when not given)");
  app.add_option("--content", o.contentDir, "The content folder");
  app.add_option("--budget", o.budget, "Shots the solver may simulate per seed")->check(CLI::Range(1, 100000));
  app.add_option("--workers", o.workers, "Simulations at once")->check(CLI::Range(1, 64));
  app.add_option("--attempts", o.attempts, "Seeds tried before the date is given up")->check(CLI::Range(1, 1000));
  bool layoutOnly = false;
  app.add_flag("--layout-only", layoutOnly, "Print the first seed's layout without checking or proving it");
  CLI11_PARSE(app, argc, argv);
  if (o.contentDir.empty()) o.contentDir = FindContent().dir;
  if (date.empty()) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
    date = buf;
  }
  try {
    if (!IsDailyDate(date)) throw ContentError("--date: \"" + date + "\" is not a date (YYYY-MM-DD)");
    if (layoutOnly) {
      fmt::print("{}", DailyLevelText(GenerateLevel(DailySeed(date, 0), date)));
      return 0;
    }
    const DailyLevel d = MakeDailyLevel(date, o);
    for (const std::string& r : d.rejected) fmt::print(stderr, "rejected {}\n", r);
    if (!d.ok()) {
      fmt::print(stderr, "{}: no seed of {} gave a proven level\n", date, o.attempts);
      return 1;
    }
    fmt::print(stderr, "{}: seed \"{}\", {} star(s) in {} shot(s), {} shots simulated\n", date, d.seed, d.stars,
               d.shots, d.simulated);
    fmt::print("{}", DailyLevelText(d.level));
    return 0;
  } catch (const std::exception& e) {
    fmt::print(stderr, "{}\n", e.what());
    return 1;
  }
}
