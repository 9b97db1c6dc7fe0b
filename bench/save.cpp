// One SaveData of a full record (3 themes of 10 levels, 6 skins, 4 timed actions) through to the
// preference store on disk, against SQLite writing the very bytes the store holds, in a table
// of the same shape, with the same journal and syncing: the floor for a durable keyed write.
// Each save and its bare write are timed in turn, round after round; each figure is a median.
//
//   save_us                one SaveData: text, UTF-16, AES, Base64, the store's write (WAL, NORMAL)
//   wal_normal_write_us    the stored bytes upserted by a bare prepared statement, WAL, NORMAL
//   save_ratio             save_us / wal_normal_write_us: what the game adds to the write itself
//   save_synced_us         the same SaveData with a store that syncs every set (WAL, FULL)
//   synced_write_us        the bare upsert, WAL, FULL: each commit waits for the disk
//   save_synced_ratio      save_synced_us / synced_write_us
//   load_us                reading the stored text back and loading it
//   pbkdf2_per_save        key derivations per save once warm

#include <benchmark/benchmark.h>
#include <linux/magic.h>
#include <sqlite3.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "sim/components.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/storage/pref_store.h"
#include "progress/game_data.h"
#include "progress/pref_cipher.h"
#include "progress/prefs.h"
#include "progress/theme_shop.h"

using namespace vellaby;
namespace fs = std::filesystem;

namespace {

struct Setup {
  fs::path dir;
  std::unique_ptr<PrefStore> store, syncedStore;
  std::unique_ptr<Engine> engine;
  GameData* data = nullptr;

  Setup() {
    dir = fs::temp_directory_path() / ("vellaby-bench-save-" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct statfs info {};
    if (statfs(dir.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC)
      std::fprintf(stderr, "note: %s is a RAM disk, where a sync costs nothing; set TMPDIR to a "
                   "folder on a real disk for the synced figures\n", dir.c_str());
    store = PrefStore::Open((dir / "prefs.db").string());
    PrefStoreOptions synced;
    synced.syncEverySet = true;
    syncedStore = PrefStore::Open((dir / "synced.db").string(), nullptr, synced);
    EngineOptions eo;
    eo.contentDir = VELLABY_SOURCE_CONTENT;
    engine = std::make_unique<Engine>(eo);
    RegisterComponents(engine->registry());
    engine->SetPrefs(store.get());
    Log::SetStderrLevel(LogLevel::Error);
    data = engine->world().Create("GameData")->AddComponent<GameData>();
    data->LoadData({});
    PrefData& d = data->prefData;
    d.musicVol = 0.8f;
    d.soundVol = 1.0f;
    d.token = 1250;
    for (int t = 0; t < 3; ++t) {
      GameData::UpdateItemPref(d.themeData, ThemeShop::ThemeId(t), t == 0);
      for (int l = 0; l < 10; ++l) data->UpdateLevelPref(ThemeShop::LevelId(l, t), l < 4, l % 4);
    }
    for (int s = 0; s < 6; ++s) GameData::UpdateItemPref(d.skinData, std::to_string(s), s < 2);
    for (const char* a : {"daily_gift", "free_coins", "rate_game", "lucky_spin"})
      data->UpdateAction(a, "1735689600.123456");
    data->SaveData();  // warm: the key's cipher is derived here
  }
  ~Setup() {
    data = nullptr;
    engine->world().DestroyAllNow();
    engine.reset();
    store.reset();
    syncedStore.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Setup* g;
uint64_t g_saves = 0, g_derivations = 0;

/// SQLite writing the bytes a save stores, into a table of the store's shape, by a statement
/// prepared once, with the store's journal and the given syncing: the floor for the write.
class BareWriter {
 public:
  BareWriter(const fs::path& path, const char* synchronous) {
    sqlite3_open(path.c_str(), &db_);
    std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") +
                        synchronous +
                        "; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
                        "NULL, value)";
    sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO prefs(key, kind, value) VALUES ('game_data', 3, ?1) ON "
                       "CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                       -1, &st_, nullptr);
  }
  ~BareWriter() {
    sqlite3_finalize(st_);
    sqlite3_close(db_);
  }
  bool Write(const std::string& bytes) {
    sqlite3_bind_text(st_, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    bool ok = sqlite3_step(st_) == SQLITE_DONE;
    sqlite3_reset(st_);
    return ok;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* st_ = nullptr;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct Pair {
  double save = 0, write = 0;
};
Pair g_normal, g_synced;

/// A save and the bare write of its bytes in turn, round after round, first one then the other
/// leading, so that both see the same load on a shared machine; the medians are the figures.
/// The syncing pair runs on its own, as a sync slows whatever writes right after it.
void RunPair(benchmark::State& state, PrefStore& store, const char* synchronous, Pair& out) {
  using Clock = std::chrono::steady_clock;
  BareWriter bare(g->dir / (std::string("bare-") + synchronous + ".db"), synchronous);
  GameData* data = g->data;
  g->engine->SetPrefs(&store);
  // Two saves' bytes, taken in turn: SQLite skips a write that changes nothing, and a save
  // changes its whole value (a change early in the text runs through every later cipher block).
  std::string bytes[2];
  for (auto& b : bytes) {
    ++data->prefData.token;
    data->SaveData();
    b = store.GetString(PrefConstants::GAME_DATA);
  }
  std::vector<double> saves, writes;
  auto timed = [](std::vector<double>& into, auto&& work) {
    auto t0 = Clock::now();
    work();
    into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  };
  uint64_t before = PrefCipher::derivationCount();
  size_t turn = 0;
  for (auto _ : state) {
    const std::string& b = bytes[turn & 1];
    ++data->prefData.token;  // every save carries a change, as in play
    if (turn++ & 1) {
      timed(saves, [&] { data->SaveData(); });
      timed(writes, [&] { bare.Write(b); });
    } else {
      timed(writes, [&] { bare.Write(b); });
      timed(saves, [&] { data->SaveData(); });
    }
  }
  g->engine->SetPrefs(g->store.get());
  g_saves += state.iterations();
  g_derivations += PrefCipher::derivationCount() - before;
  out = {Median(saves), Median(writes)};
}

void BM_SaveAndWalNormalWrite(benchmark::State& state) {
  RunPair(state, *g->store, "NORMAL", g_normal);
}
void BM_SyncedSaveAndSyncedWrite(benchmark::State& state) {
  RunPair(state, *g->syncedStore, "FULL", g_synced);
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) g->data->LoadData(Prefs::gameData());
}

BENCHMARK(BM_SaveAndWalNormalWrite)->Unit(benchmark::kMicrosecond)->Iterations(4000);
BENCHMARK(BM_SyncedSaveAndSyncedWrite)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

class Collect : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> us;
  double Of(const std::string& name) const {
    for (const auto& [n, t] : us)
      if (n == name || n.rfind(name + "/", 0) == 0) return t;
    return 0;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (!r.error_occurred) us[r.benchmark_name()] = r.GetAdjustedRealTime();  // in kMicrosecond
    ConsoleReporter::ReportRuns(runs);
  }
};

double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup setup;
  g = &setup;
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("save_us=%.2f\n", g_normal.save);
  std::printf("wal_normal_write_us=%.2f\n", g_normal.write);
  std::printf("save_ratio=%.3f\n", Ratio(g_normal.save, g_normal.write));
  std::printf("save_synced_us=%.2f\n", g_synced.save);
  std::printf("synced_write_us=%.2f\n", g_synced.write);
  std::printf("save_synced_ratio=%.3f\n", Ratio(g_synced.save, g_synced.write));
  std::printf("load_us=%.2f\n", reporter.Of("BM_Load"));
  std::printf("pbkdf2_per_save=%.3f\n", Ratio(static_cast<double>(g_derivations),
                                               static_cast<double>(g_saves)));
  g = nullptr;
  return 0;
}
