#pragma once
// The game's daily level: read from the data folder's cache for the date, or made (generated and
// proven, sim/daily_level.h) on a worker thread and cached there, then handed to the world map's
// card (screens/daily_card.h).
//
//   cache:  <data>/daily/<date>.json        the description with its proof
//   scene:  <data>/daily/<date>.scene.json  what the card loads to play it

#include <string>

namespace vellaby {

class Engine;

struct DailyStart {
  std::string date;        // YYYY-MM-DD; empty for today's, UTC
  std::string dataDir;
  std::string contentDir;
  /// Headless runs wait for the level when the card is pressed, so a script plays the same.
  bool waitWhenPlayed = false;
};

/// Today's date on the UTC clock, YYYY-MM-DD.
std::string TodayUtc();

/// Starts the day's level for `engine`: ready at once from the cache, otherwise made in the
/// background. A date that is not one is logged and leaves the card without a level.
void StartDailyLevel(Engine& engine, const DailyStart& start);

/// Stops the making of the day's level, if it is being made, and waits for its worker: the
/// search gives up between two simulations, and nothing is cached. The game calls it as it ends.
void StopDailyLevel(Engine& engine);

}  // namespace vellaby
