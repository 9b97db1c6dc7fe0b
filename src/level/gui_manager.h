#pragma once
// The level's heads-up display: GUIManager refreshes the coins, arrows and time bar;
// ImageFilled is a bar filled by a current/total pair; Indicator switches an image between an
// active and an inactive sprite.

#include "level/image_filled.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"
#include "progress/singleton.h"

namespace vellaby {

class GUIManager : public Singleton<GUIManager> {
  VELLABY_COMPONENT(GUIManager)

 public:
  Ref<Canvas> canvas;
  Ref<ImageFilled> timer;
  Ref<Text> coinsCountingText;
  Ref<Text> arrowCountingText;

  void Describe(Fields& f) override;
  void Awake() override { MakeSingleton(false); }
  void Start() override;

  void UpdateCoins();
  void UpdateArrow(int val);
  void UpdateTimer(float cur, float total);
};

}  // namespace vellaby
