#include "screens/loading_scene.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/engine_slot.h"
#include "platform/render/renderer.h"
#include "progress/game_constants.h"
#include "progress/game_data.h"
#include "screens/localize.h"

namespace vellaby {

namespace {
struct BootTarget {
  int scene = GameConstants::MAIN_MENU_SCENE;
};
}  // namespace

void LoadingScene::SetTargetScene(Engine& engine, int buildIndex) { SlotOf<BootTarget>(engine).scene = buildIndex; }
int LoadingScene::TargetScene(Engine& engine) { return SlotOf<BootTarget>(engine).scene; }

void LoadingScene::Awake() {
  curTime_ = 0;
#ifdef __EMSCRIPTEN__
  // A page has shown its own loading bar since the player opened it (while the game came down
  // and started): this bar goes on from there rather than starting the wait over.
  curTime_ = std::clamp(static_cast<float>(EM_ASM_DOUBLE({ return performance.now() / 1000; })), 0.0f, loadingTime);
#endif
  ShowProgress();
  // The pictures of the scenes the bar leads to are rasterised while it fills, so none of them
  // (nor a dialog they open) stalls a frame when it first shows.
  auto& scenes = Engine::Current().scenes();
  auto& renderer = Engine::Current().Service<Renderer>();
  for (int index : {GameConstants::DATA_TRANSFER_SCENE, TargetScene(Engine::Current())})
    if (index >= 0 && index < scenes.sceneCountInBuildSettings())
      renderer.Preload(scenes.ScenePath(index));
}

void LoadingScene::ShowProgress() {
  if (auto* bar = imageFilled.Get()) bar->UpdateValue(curTime_, loadingTime, false);
  if (auto* label = loadingCountingText.Get()) label->SetText(PercentText());
}

std::string LoadingScene::PercentText() const {
  float share = loadingTime > 0 ? curTime_ / loadingTime * 100.0f : 100.0f;
  return fmt::format("{:.0f}% {}", share, Localized("loading_percent", "LOADING..."));
}

void LoadingScene::Update() {
  if (curTime_ > loadingTime) return;
  curTime_ = std::clamp(curTime_ + Time::deltaTime(), 0.0f, loadingTime);
  ShowProgress();
  auto& scenes = Engine::Current().scenes();
  if (curTime_ >= loadingTime) {
    // A bar set to a second or less would never start the data scene and hang the boot.
    if (!transferDataLoading_) {
      async = scenes.LoadSceneAsync(GameConstants::DATA_TRANSFER_SCENE, LoadSceneMode::Additive);
      transferDataLoading_ = true;
    }
    // Nothing past this scene may touch the record before the start-up has loaded it.
    GameData* data = GameData::Ins();
    // Asked once: a scene that cannot load says so once (the scene manager's failure handlers
    // decide what follows), never a line a frame from a boot that waits for ever.
    if (!targetRequested_ && async && async->isDone() && async->succeeded() && data->isDataReady) {
      data->isLoadingSceneDone = true;
      targetRequested_ = true;
      scenes.LoadScene(TargetScene(Engine::Current()), LoadSceneMode::Single);
    }
    return;
  }
  if (curTime_ >= 1.0f && !transferDataLoading_) {
    async = scenes.LoadSceneAsync(GameConstants::DATA_TRANSFER_SCENE, LoadSceneMode::Additive);
    transferDataLoading_ = true;
  }
}

}  // namespace vellaby
