#include "sim/daily_cache.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "level/level_generator.h"
#include "platform/core/engine.h"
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

// The worker of a run that waits for it is joined when the run ends, whether or not it waited.
struct JoinedThread {
  std::thread thread;
  ~JoinedThread() {
    if (thread.joinable()) thread.join();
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
  std::thread thread([day, date, contentDir, cache] {
    DailyOptions o;
    o.contentDir = contentDir;
    o.workers = 2;  // the game goes on meanwhile
    DailyLevel made;
    std::string error;
    try {
      made = MakeDailyLevel(date, o);
    } catch (const std::exception& e) {
      error = e.what();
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
  });
  if (start.waitWhenPlayed) {
    auto worker = std::make_shared<JoinedThread>();
    worker->thread = std::move(thread);
    door.wait = [worker] {
      if (worker->thread.joinable()) worker->thread.join();
    };
  } else {
    thread.detach();
  }
}

}  // namespace vellaby
