#include "sim/daily_cache.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <atomic>
#include <sstream>
#include <thread>

#include "level/level_generator.h"
#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/log.h"
#include "screens/daily_card.h"
#include "sim/daily_level.h"

namespace fs = std::filesystem;

namespace vellaby {

namespace {

// A cached level is used when it is the level of its date, with a proof.
bool ReadCache(const fs::path& file, const std::string& date, Json* level) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  std::optional<Json> j = TryParseJson(text.str());
  if (!j || !j->is_object() || j->value("name", "") != "Daily " + date || !j->contains("proof")) return false;
  *level = std::move(*j);
  return true;
}

void WriteCache(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path tmp = file.string() + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      Log::Warning("daily: {} cannot be written", tmp.string());
      return;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) Log::Warning("daily: {} cannot be written ({})", file.string(), ec.message());
}

// The seed a cached level came from, read back from its comment.
std::string SeedOfComment(const Json& level, const std::string& date) {
  const std::string c = level.value("comment", "");
  const size_t a = c.find('"'), b = a == std::string::npos ? a : c.find('"', a + 1);
  return b == std::string::npos ? date : c.substr(a + 1, b - a - 1);
}

// The engine's maker of the day's level: the worker and the flag that stops it. The game stops it
// as the run ends (StopDailyLevel), so no search outlives the run; the engine's going does the
// same at the latest.
struct DailyMaker {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::thread thread;
  std::function<void()> launch;  // starts the worker; set until the making begins
  DailyMaker() = default;
  DailyMaker(const DailyMaker&) = delete;
  DailyMaker& operator=(const DailyMaker&) = delete;
  ~DailyMaker() { Stop(); }
  void Begin() {
    if (auto f = std::exchange(launch, nullptr)) f();
  }
  void Join() {
    if (thread.joinable()) thread.join();
  }
  void Stop() {
    launch = nullptr;
    stop->store(true);
    Join();
  }
};

}  // namespace

std::string TodayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
  return buf;
}

void StartDailyLevel(Engine& engine, const DailyStart& start) {
  DailyDoor& door = DailyDoor::Of(engine);
  auto day = door.day;
  const std::string date = start.date.empty() ? TodayUtc() : start.date;
  {
    std::lock_guard<std::mutex> lock(day->mutex);
    day->date = date;
  }
  if (!IsDailyDate(date)) {
    std::lock_guard<std::mutex> lock(day->mutex);
    day->state = "failed";
    day->error = "\"" + date + "\" is not a date";
    Log::Warning("daily: {}", day->error);
    return;
  }
  const fs::path dir = fs::path(start.dataDir) / "daily";
  const fs::path cache = dir / (date + ".json");
  door.sceneFile = fs::absolute(dir / (date + ".scene.json")).string();
  Json cached;
  if (ReadCache(cache, date, &cached)) {
    std::lock_guard<std::mutex> lock(day->mutex);
    day->seed = SeedOfComment(cached, date);
    day->level = std::move(cached);
    day->state = "ready";
    Log::Info("daily: {} from {}", date, cache.string());
    return;
  }
  {
    std::lock_guard<std::mutex> lock(day->mutex);
    day->state = "generating";
  }
  const std::string contentDir = start.contentDir;
  DailyMaker& maker = SlotOf<DailyMaker>(engine);
  maker.Stop();  // a day started again replaces the one being made
  maker.stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> stop = maker.stop;
  auto make = [day, date, contentDir, cache, stop] {
    DailyOptions o;
    o.contentDir = contentDir;
    o.workers = 2;  // the game goes on meanwhile
    o.stop = stop.get();
    DailyLevel made;
    std::string error;
    try {
      made = MakeDailyLevel(date, o);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (made.stopped) {
      // The game is ending: nothing is cached, and the date is not given up either.
      Log::Info("daily: stopped making {}", date);
      return;
    }
    if (made.ok()) WriteCache(cache, DailyLevelText(made.level));
    std::lock_guard<std::mutex> lock(day->mutex);
    if (made.ok()) {
      day->seed = made.seed;
      day->level = made.level;
      day->state = "ready";
      Log::Info("daily: {} made from the seed \"{}\"", date, made.seed);
    } else {
      day->state = "failed";
      day->error = error.empty() ? "no seed gave a proven level" : error;
      Log::Warning("daily: {}: {}", date, day->error);
    }
  };
#ifdef __EMSCRIPTEN__
  // A page has no threads, and a boot that made the day's level first would hold the menu back
  // for the whole search: the level is made on the page's thread when the player first asks for
  // it, and kept in the data folder as on the desktop.
  auto once = std::make_shared<bool>(false);
  door.wait = [make, once] {
    if (*once) return;
    *once = true;
    make();
  };
  Log::Info("daily: {} is made when it is first played", date);
  return;
#else
  DailyMaker* m = &maker;
  maker.launch = [m, make, date] {
    Log::Info("daily: making {} in the background", date);
    m->thread = std::thread(make);
  };
#endif
  if (start.waitWhenPlayed) {
    Engine* e = &engine;
    door.wait = [e] {
      DailyMaker& dm = SlotOf<DailyMaker>(*e);
      dm.Begin();
      dm.Join();
    };
  }
}

void BeginMakingDailyLevel(Engine& engine) { SlotOf<DailyMaker>(engine).Begin(); }

void StopDailyLevel(Engine& engine) { SlotOf<DailyMaker>(engine).Stop(); }

}  // namespace vellaby
