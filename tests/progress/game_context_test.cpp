// Two games in one process: each engine's context holds its own services, so two boots with two
// data folders, on two threads at once, never see each other's coins or settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <unistd.h>

#include "sim/components.h"
#include "platform/core/engine.h"
#include "platform/storage/pref_store.h"
#include "progress/game_constants.h"
#include "progress/game_context.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "progress/save_record.h"
#include "progress/time_actions.h"
#include "screens/loading_scene.h"
#include "screens/locale.h"

namespace vellaby::test {
namespace {

namespace fs = std::filesystem;

struct GameRun {
  int coins = 0;          // what this game pays itself
  int seenCoins = -1;     // what its record says at the end
  int storedCoins = -1;   // what its store says after a fresh read
  std::string language;   // the table its labels read
  double localClock = 0;  // the fixed local clock it was started on
  double clockRead = 0;
  bool booted = false;
  std::vector<std::string> services;
};

/// Boots the game on `dataDir` to the home screen, pays `run.coins`, plays on a little.
void Play(const std::string& dataDir, GameRun& run) {
  fs::create_directories(dataDir);
  EngineOptions eo;
  eo.contentDir = VELLABY_SOURCE_CONTENT;
  Engine engine(eo);
  RegisterComponents(engine.registry());
  engine.scenes().LoadBuildList("build.json");
  auto prefs = PrefStore::Open((fs::path(dataDir) / "prefs.db").string());
  ASSERT_TRUE(prefs);
  engine.SetPrefs(prefs.get());
  TimeActions::SetClockStart(run.localClock, 0);
  LoadingScene::SetTargetScene(engine, GameConstants::MAIN_MENU_SCENE);
  engine.scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
  for (int i = 0; i < 60 * 4; ++i) engine.Frame(1.0 / 60);
  run.booted = engine.scenes().GetActiveScene()->buildIndex == GameConstants::MAIN_MENU_SCENE;
  GameData* data = GameData::Ins();
  data->prefData.token = run.coins;
  data->SaveData();
  for (int i = 0; i < 30; ++i) engine.Frame(1.0 / 60);
  run.seenCoins = GameData::Ins()->prefData.token;
  run.language = Locale::CurrentLanguage();
  run.clockRead = TimeActions::GetCurrentTime();
  run.services = GameContext::Of(engine).Names();
  engine.routines().Clear();
  GameContext::Of(engine).DestroyAll();
  engine.world().DestroyAllNow();
  engine.SetPrefs(nullptr);
  prefs->Save();
  // A fresh read of the store: only this game's coins are in it.
  auto reread = PrefStore::Open((fs::path(dataDir) / "prefs.db").string());
  ASSERT_TRUE(reread);
  EngineOptions again;
  again.contentDir = VELLABY_SOURCE_CONTENT;
  Engine reader(again);
  reader.SetPrefs(reread.get());
  if (auto rec = ReadSaveText(Prefs::gameData())) run.storedCoins = rec->token;
  reader.SetPrefs(nullptr);
}

TEST(GameContextTest, TwoGamesOnTwoThreadsKeepTheirOwnCoinsStoresAndClocks) {
  const fs::path root = fs::temp_directory_path() / ("vellaby-two-games-" + std::to_string(getpid()));
  fs::remove_all(root);
  GameRun a, b;
  a.coins = 111;
  a.localClock = 1'000'000;
  b.coins = 987;
  b.localClock = 2'000'000;
  {
    std::thread ta([&] { Play((root / "a").string(), a); });
    std::thread tb([&] { Play((root / "b").string(), b); });
    ta.join();
    tb.join();
  }
  for (const GameRun* r : {&a, &b}) {
    SCOPED_TRACE(r->coins);
    EXPECT_TRUE(r->booted);
    EXPECT_EQ(r->seenCoins, r->coins);
    EXPECT_EQ(r->storedCoins, r->coins);
    EXPECT_FALSE(r->language.empty());
    EXPECT_NEAR(r->clockRead, r->localClock + 4.5, 0.1) << "each game reads its own fixed clock";
    EXPECT_FALSE(r->services.empty());
  }
  EXPECT_EQ(a.services, b.services) << "both boots made the same services in the same order";
  fs::remove_all(root);
}

}  // namespace
}  // namespace vellaby::test
