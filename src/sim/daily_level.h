#pragma once
// The daily level proven: the generator's level for the date's seed is kept when the checker
// finds nothing wrong with it and the solver finds a three-star win within a small budget;
// otherwise the next seed of the date is tried ("<date>#1", "#2", ...). What comes out is a
// level description with its proof (stars, shots, the winning script), the same bytes for one
// date on every machine.

#include <atomic>
#include <string>
#include <vector>

#include "platform/core/json.h"

namespace vellaby {

struct DailyOptions {
  std::string contentDir;
  int budget = 300;      // shots the solver simulates per seed, at most
  int workers = 4;       // simulations at once
  int attempts = 12;     // seeds tried before the date is given up
  /// Set from another thread to give the work up (the game is ending): the search stops between
  /// two simulations and nothing it found is kept. Not owned.
  const std::atomic<bool>* stop = nullptr;
  bool Stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

struct DailyLevel {
  std::string date;
  std::string seed;      // the seed that gave the level
  int attempt = -1;      // 0 for the date itself, n for "<date>#n"; -1 when none was proven
  Json level;            // the description with its "proof" member; null when none was proven
  int stars = 0;
  int shots = 0;         // in the winning script
  int simulated = 0;     // shots the solver played, over every seed tried
  /// Why each rejected seed was rejected, one line each.
  std::vector<std::string> rejected;
  bool stopped = false;  // given up on DailyOptions::stop: no level, and no verdict on the date
  bool ok() const { return attempt >= 0; }
};

/// The problems the checker finds in a generated description (each as "object: what"); none when
/// the level is fit to be proven.
std::vector<std::string> CheckGeneratedLevel(const Json& level, const std::string& contentDir);

/// Whether the solver wins `level` with `minStars` stars or more within `budget` shots; the proof
/// is written into `proof` ({"stars", "shots", "script"}) when it does. Adds the shots simulated to
/// `simulated`.
bool ProveLevel(const Json& level, const DailyOptions& options, Json* proof, int* simulated, int minStars = 3);

/// A level from elsewhere (a shared level downloaded, a friend's file) before it is played: the
/// checker finds nothing wrong and the solver wins it again, with at least one star. Its own proof
/// is not trusted; the one found here replaces it in the level returned. Empty on a refusal, with
/// `why` saying what was wrong.
Json VerifyDownloadedLevel(const Json& level, const DailyOptions& options, std::string* why = nullptr);

/// The daily level of `date` (YYYY-MM-DD). Throws ContentError for a date that is not one.
DailyLevel MakeDailyLevel(const std::string& date, const DailyOptions& options);

/// The level description as text: two-space indent and a newline at the end, the bytes the
/// generator tool prints and the game caches.
std::string DailyLevelText(const Json& level);

}  // namespace vellaby
