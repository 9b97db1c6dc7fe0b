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

/// Starts the day's level for `engine`: ready at once from the cache, otherwise to be made in the
/// background once BeginMakingDailyLevel is called (or the card, in a run that waits, asks for
/// it). A date that is not one is logged and leaves the card without a level.
void StartDailyLevel(Engine& engine, const DailyStart& start);

/// Begins making the day's level on its worker, when it is to be made and has not begun. The game
/// calls it once the home screen is up: the search takes two threads, and the boot (or a boot
/// that fails before the home screen) has them to itself.
void BeginMakingDailyLevel(Engine& engine);

/// Stops the making of the day's level, if it is being made, and waits for its worker: the
/// search gives up between two simulations, and nothing is cached. The game calls it as it ends.
void StopDailyLevel(Engine& engine);

}  // namespace vellaby
