#pragma once
// GameoverDialog: opens when the level is lost. Shows the level number, flashes the stars away
// one after another, asks for an interstitial, and offers a replay, the lists or the way home.

#include "screens/end_dialog.h"

namespace vellaby {

class GameoverDialog : public EndDialog {
  VELLABY_COMPONENT(GameoverDialog)

 public:
  GameoverDialog();

  void Replay();
  void LevelList();
  void BackHome();

 protected:
  void OnFirstShow(int got) override;

 private:
  void FlashStar(size_t i);
};

}  // namespace vellaby
