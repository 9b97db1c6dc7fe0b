/*
 * Runs the lost-level dialog: the first show starts the star chain, the sound and the ad request,
 * and the three actions lead on from there.
 */
#include "screens/gameover_dialog.h"

#include "audio/audio_controller.h"
#include "platform/tween/tween.h"
#include "progress/game_constants.h"
#include "screens/end_dialog_steps.h"
#include "services/mediation_ads.h"

namespace vellaby {

GameoverDialog::GameoverDialog() {
  Listen("Replay", &GameoverDialog::Replay);
  Listen("LevelList", &GameoverDialog::LevelList);
  Listen("BackHome", &GameoverDialog::BackHome);
}

void GameoverDialog::OnFirstShow(int) {
  FlashStar(0);
  AudioController::Play(&AudioController::Failed);
  if (MediationAds* ads = MediationAds::Find()) ads->ShowInterAds(false);
}

void GameoverDialog::FlashStar(size_t i) {
  // The chain ends at the first missing star, at the end of the list, or after index 2.
  if (i >= stars.size() || i > 2 || !stars[i]) return;
  Transform& t = stars[i]->transform();
  t.SetLocalScale({8, 8, 8});
  // The tween may end after the dialog is gone, so the callback tests this reference before going
  // on.
  Ref<GameoverDialog> self(this);
  Tweens::Scale(t, 0.0f, 0.5f).OnComplete([self, i] {
    if (self) self->FlashStar(i + 1);
  });
}

void GameoverDialog::Replay() {
  Close();
  EndDialogSteps::LoadScene(EndDialogSteps::ActiveSceneIndex(), false);
}

// Unlike the other two actions, this does not close the dialog first.
void GameoverDialog::LevelList() { EndDialogSteps::ShowThemeShop(); }

void GameoverDialog::BackHome() {
  Close();
  EndDialogSteps::LoadScene(GameConstants::MAIN_MENU_SCENE, true);
}

}  // namespace vellaby
