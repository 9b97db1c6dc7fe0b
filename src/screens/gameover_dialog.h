#pragma once
// GameoverDialog: opens when the level is lost. Shows the level number, flashes the stars away
// one after another, asks for an interstitial, and offers a replay, the lists or the way home.

#include <vector>

#include "platform/ui/text.h"
#include "screens/dialog.h"

namespace vellaby {

class GameoverDialog : public Dialog {
  VELLABY_COMPONENT(GameoverDialog)

 public:
  GameoverDialog();

  Ref<Text> levelText;
  Ref<Text> coinsText;
  std::vector<Ref<GameObject>> stars;
  bool m_wasShow = false;

  void Describe(Fields& f) override;
  void Show() override;
  void Replay();
  void LevelList();
  void BackHome();

 private:
  void FlashStar(size_t i);
};

}  // namespace vellaby
