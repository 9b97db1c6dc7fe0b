#pragma once
// The daily level on the world map: a card beside the theme cards with today's date and the
// stars won on it, which plays the day's level. The level is made (generated and proven) by the
// app on a worker (sim/daily_cache.h) and handed over here; until it is ready the card says so.
// A daily level files nothing in the save record: its stars go under "daily_stars", a JSON
// object of {date: stars}, the best of each date kept.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/json.h"

namespace vellaby {

class Engine;
class GameObject;

/// The day's level as the worker makes it; shared with the worker, which may outlive the engine.
struct DailyDay {
  std::mutex mutex;
  std::string date;            // the day played, YYYY-MM-DD (UTC, or --date)
  std::string seed;            // the seed that gave the level
  std::string state = "none";  // "generating", "ready", "failed"
  std::string error;
  Json level;                  // the description with its proof, once ready
};

struct DailyDoor {
  std::shared_ptr<DailyDay> day = std::make_shared<DailyDay>();
  std::string sceneFile;       // where the compiled scene is written to be played
  /// Set by the app: blocks until the day's level is ready or failed (a headless run waits, so
  /// a script plays the same every time; a window never waits).
  std::function<void()> wait;
  bool playing = false;        // the level scene in play is the daily level
  static DailyDoor& Of(Engine& engine);
};

/// The preference key of the stars won per date.
inline constexpr const char* kDailyStarsKey = "daily_stars";

/// The stars won on `date`'s level; 0 when not won.
int DailyStars(const std::string& date);
/// Keeps `stars` for `date` when more than the stars already there.
void RecordDailyStars(const std::string& date, int stars);

/// Compiles the day's level into its scene and loads it. False (and `error` says why) when the
/// level is not ready or does not compile.
bool PlayDailyLevel(Engine& engine, std::string* error = nullptr);

/// Puts the daily card on the world map dialog `dialog` (once; shown again, it is refreshed).
void ShowDailyCard(GameObject* dialog);

/// The "daily" member of the state dump: {"date", "seed", "state", "stars", "playing", "card"}.
Json DailyDumpMember(Engine& engine);

}  // namespace vellaby
