#pragma once
// The search behind vellaby-solve (see main.cpp for how it goes about it).

#include <string>
#include <vector>

#include "level/level_description.h"
#include "level_sim.h"

namespace vellaby {

struct SolveOptions {
  std::string contentDir;
  int budget = 600;        // shots simulated, at most
  int workers = 4;         // simulations at once
  int progressEvery = 25;  // a line on stderr per this many shots; 0 for none
  /// Plays every candidate of every round and every ordering, even after a three-star win
  /// (for measuring the search, not for solving).
  bool exhaustive = false;
};

struct SolveResult {
  bool won = false;
  int stars = 0;
  float timeLeft = 0;
  std::vector<Shot> plan;
  int shots = 0;        // simulated
  long long frames = 0; // simulated, over every copy
  double seconds = 0;   // wall time of the search
  int bestRescued = 0;
};

/// Searches shot sequences for `level`. Throws ContentError when the level does not load.
SolveResult Solve(const LevelDesc& level, const SolveOptions& options);

/// The paused run a search starts from: the level booted, the tutorial closed. The build list
/// is the content's when its scene is the one the description compiles to; otherwise a
/// temporary one with the compiled scene at the level's index.
std::unique_ptr<LevelSim> StartLevel(const LevelDesc& level, const std::string& contentDir);

}  // namespace vellaby
