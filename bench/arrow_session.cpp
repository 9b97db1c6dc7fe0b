// A long session of shots: the first level, booted headless as the app does, with an arrow from
// the level's own arrow prefab fired into the ground every ten frames for the whole run (the
// level's clock and quiver are kept full, so it never ends).
//
//   early_us_per_frame   wall time of frames 1,000 to 3,000 of the session
//   late_us_per_frame    wall time of the last 2,000 frames of the session
//   late_vs_early        their ratio: the same shots, the same scene, the same work a frame; what
//                        lies above 1.0 is what the session left behind (bodies, objects, arrows)
//   stuck_arrows, bodies, objects   what the scene holds at the end
//
// Usage: arrow_session [frames]  (200,000 by default: 20,000 shots)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "sim/components.h"
#include "level/arrow.h"
#include "level/game_manager.h"
#include "level/level_state.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/pref_store.h"
#include "progress/game_constants.h"
#include "screens/loading_scene.h"

namespace vellaby {
namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kShotEvery = 10;
constexpr int kWindow = 2000;
constexpr int kLevelScene = GameConstants::GAME_PLAY_SCENE;

EngineOptions Options() {
  EngineOptions o;
  o.contentDir = VELLABY_SOURCE_CONTENT;
  return o;
}

int Run(int frames) {
  LogCapture quiet;
  Engine engine(Options());
  RegisterComponents(engine.registry());
  auto prefs = PrefStore::InMemory();
  engine.SetPrefs(prefs.get());
  engine.scenes().LoadBuildList("build.json");
  engine.scenes().AddSceneLoaded([](const Scene& s, LoadSceneMode) {
    if (s.buildIndex == kLevelScene) LevelState::PlayLevelScene(kLevelScene);
  });
  LoadingScene::SetTargetScene(engine, kLevelScene);
  engine.scenes().LoadSceneNow(GameConstants::LOADING_SCENE);
  auto showing = [&] {
    const Scene* s = engine.scenes().GetActiveScene();
    return s && s->buildIndex == kLevelScene;
  };
  for (int i = 0; i < 3600 && !showing(); ++i) engine.Frame(kStep);
  if (!showing()) {
    std::fprintf(stderr, "arrow_session: the level never showed\n");
    return 1;
  }
  for (int i = 0; i < 60; ++i) engine.Frame(kStep);
  GameManager* gm = GameManager::Find();
  if (!gm) {
    std::fprintf(stderr, "arrow_session: the level has no GameManager\n");
    return 1;
  }
  const Prefab arrow{"prefabs/level/arrow.json"};

  using Clock = std::chrono::steady_clock;
  double earlyUs = 0, lateUs = 0;
  for (int f = 0; f < frames; ++f) {
    gm->curArrow_ = 1000;
    gm->curTime_ = 1000;
    if (f % kShotEvery == 0) {
      // Straight down into the ground, along a row of six spots.
      const float x = -3.0f + static_cast<float>((f / kShotEvery) % 6);
      GameObject* a = Instantiate(arrow, Vec3{x, -2.4f, 0}, Vec3{0, 0, -90});
      a->SetActive(true);
      SendMessage(a, "Fire", 600.0f);
    }
    const bool early = f >= 1000 && f < 1000 + kWindow;
    const bool late = f >= frames - kWindow;
    const auto start = Clock::now();
    engine.Frame(kStep);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (early) earlyUs += us;
    if (late) lateUs += us;
  }
  earlyUs /= kWindow;
  lateUs /= kWindow;
  const Json arrows = Arrow::DumpState();
  std::printf("early_us_per_frame=%.2f\n", earlyUs);
  std::printf("late_us_per_frame=%.2f\n", lateUs);
  std::printf("late_vs_early=%.3f\n", lateUs / earlyUs);
  std::printf("stuck_arrows=%d\n", arrows["stuck"].get<int>());
  std::printf("live_arrows=%d\n", arrows["live"].get<int>());
  std::printf("bodies=%zu\n", engine.Service<PhysicsWorld>().bodyCount());
  std::printf("objects=%zu\n", engine.world().objectCount());
  engine.routines().Clear();
  engine.world().DestroyAllNow();
  engine.SetPrefs(nullptr);
  return 0;
}

}  // namespace
}  // namespace vellaby

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200000;
  if (frames < 2 * vellaby::kWindow + 1000) {
    std::fprintf(stderr, "arrow_session: at least %d frames\n", 2 * vellaby::kWindow + 1000);
    return 2;
  }
  return vellaby::Run(frames);
}
