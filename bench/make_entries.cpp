// The shops' first-frame entry pass on catalogues of growing size, the largest the bounds allow
// included (100 themes of 1000 levels, 100,000 level entries): on a fresh record, which adds
// every entry, and on a record that holds them all already, which only looks them up. The
// figure to watch is ns_per_entry: it stays flat as the catalogue grows, where a search of the
// list per entry would grow with it.
//
//   BM_FreshRecord/<themes>    the pass adding every theme and level entry
//   BM_FullRecord/<themes>     the pass over a record that has them all
//   s_per_entry                the pass's time over the level entries it visits

#include <benchmark/benchmark.h>

#include <memory>

#include "sim/components.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "progress/game_data.h"
#include "progress/theme_shop.h"

using namespace vellaby;

namespace {

struct Setup {
  std::unique_ptr<Engine> engine;
  GameData* data = nullptr;
  ThemeShop* shop = nullptr;

  explicit Setup(int themes) {
    EngineOptions eo;
    eo.contentDir = VELLABY_SOURCE_CONTENT;
    engine = std::make_unique<Engine>(eo);
    RegisterComponents(engine->registry());
    Log::SetStderrLevel(LogLevel::Error);
    data = engine->world().Create("GameData")->AddComponent<GameData>();
    data->LoadData({});
    shop = engine->world().Create("ThemeShop")->AddComponent<ThemeShop>();
    for (int t = 0; t < themes; ++t) shop->items.push_back({"Theme", "", "", t, kMaxLevelsPerTheme});
  }
};

void Report(benchmark::State& state, int themes) {
  // Seconds per level entry (printed with an SI prefix: "40n" is 40 ns).
  state.counters["s_per_entry"] = benchmark::Counter(
      static_cast<double>(themes) * kMaxLevelsPerTheme,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FreshRecord(benchmark::State& state) {
  const int themes = static_cast<int>(state.range(0));
  Setup s(themes);
  for (auto _ : state) {
    state.PauseTiming();
    s.data->prefData = PrefData{};
    state.ResumeTiming();
    s.shop->MakeEntries();
    benchmark::DoNotOptimize(s.data->prefData.levelData.data());
  }
  Report(state, themes);
}

void BM_FullRecord(benchmark::State& state) {
  const int themes = static_cast<int>(state.range(0));
  Setup s(themes);
  s.shop->MakeEntries();
  for (auto _ : state) {
    s.shop->MakeEntries();
    benchmark::DoNotOptimize(s.data->prefData.levelData.data());
  }
  Report(state, themes);
}

}  // namespace

BENCHMARK(BM_FreshRecord)->Arg(1)->Arg(10)->Arg(kMaxThemes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRecord)->Arg(1)->Arg(10)->Arg(kMaxThemes)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
