// One SaveData of a full record (3 themes of 10 levels, 6 skins, 4 timed actions) through to the
// preference store on disk, against writing the same bytes to a file with fsync and rename.
//
//   save_us          one SaveData: text, UTF-16, AES, Base64, the store's durable write
//   raw_write_us     the stored bytes written to a temporary file, fsync'd and renamed
//   save_ratio       save_us / raw_write_us
//   load_us          reading the stored text back and loading it
//   pbkdf2_per_save  key derivations per save once warm

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "app/components.h"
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
  std::unique_ptr<PrefStore> store;
  std::unique_ptr<Engine> engine;
  GameData* data = nullptr;

  Setup() {
    dir = fs::temp_directory_path() / ("vellaby-bench-save-" + std::to_string(getpid()));
    fs::create_directories(dir);
    store = PrefStore::Open((dir / "prefs.db").string());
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
  }
  ~Setup() {
    data = nullptr;
    engine->world().DestroyAllNow();
    engine.reset();
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Setup* g;
uint64_t g_saves = 0, g_derivations = 0;

void BM_Save(benchmark::State& state) {
  g->data->SaveData();  // warm: the key's cipher is derived here
  uint64_t before = PrefCipher::derivationCount();
  for (auto _ : state) {
    ++g->data->prefData.token;  // every save carries a change, as in play
    g->data->SaveData();
  }
  g_saves += state.iterations();
  g_derivations += PrefCipher::derivationCount() - before;
}

void BM_RawWrite(benchmark::State& state) {
  std::string bytes = g->store->GetString(PrefConstants::GAME_DATA);
  fs::path tmp = g->dir / "raw.tmp", final = g->dir / "raw.dat";
  for (auto _ : state) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
      state.SkipWithError("the raw write failed");
      if (fd >= 0) ::close(fd);
      break;
    }
    ::close(fd);
    std::rename(tmp.c_str(), final.c_str());
  }
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) g->data->LoadData(Prefs::gameData());
}

BENCHMARK(BM_Save)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup setup;
  g = &setup;
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double save = reporter.Of("BM_Save"), raw = reporter.Of("BM_RawWrite");
  std::printf("save_us=%.2f\n", save);
  std::printf("raw_write_us=%.2f\n", raw);
  std::printf("save_ratio=%.3f\n", raw > 0 ? save / raw : 0.0);
  std::printf("load_us=%.2f\n", reporter.Of("BM_Load"));
  std::printf("pbkdf2_per_save=%.3f\n",
              g_saves ? static_cast<double>(g_derivations) / static_cast<double>(g_saves) : 0.0);
  g = nullptr;
  return 0;
}
