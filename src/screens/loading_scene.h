#pragma once
// LoadingScene: the first scene's progress bar. It fills for `loadingTime` seconds, starts the
// data-transfer scene additively from its first second, and once full and the player data is
// ready opens the main menu (or the scene the command line asked for).

#include <memory>
#include <string>

#include "level/image_filled.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace vellaby {

class LoadingScene : public Component {
  VELLABY_COMPONENT(LoadingScene)

 public:
  float loadingTime = 2.0f;
  Ref<ImageFilled> imageFilled;
  Ref<Text> loadingCountingText;
  float curTime_ = 0;
  bool transferDataLoading_ = false;
  bool targetRequested_ = false;  // the next scene is asked for once; a failed load is not retried
  std::shared_ptr<AsyncLoad> async;

  /// Where the boot of `engine` goes once the bar is full: the main menu unless the command
  /// line (or a tool) says; set it before the loading scene loads.
  static void SetTargetScene(Engine& engine, int buildIndex);
  static int TargetScene(Engine& engine);

  void Describe(Fields& f) override {
    f("loadingTime", loadingTime);
    f("imageFilled", imageFilled);
    f("loadingCountingText", loadingCountingText);
  }
  void Awake() override;
  void Update() override;

  /// "37% LOADING..." for the bar's share.
  std::string PercentText() const;

 private:
  void ShowProgress();
};

}  // namespace vellaby
