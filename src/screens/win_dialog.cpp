#include "screens/win_dialog.h"

#include "audio/audio_controller.h"
#include "platform/tween/tween.h"
#include "progress/game_constants.h"
#include "progress/theme_shop.h"
#include "screens/end_dialog_steps.h"
#include "services/mediation_ads.h"

namespace vellaby {

WinDialog::WinDialog() {
  Listen("Next", &WinDialog::Next);
  Listen("Replay", &WinDialog::Replay);
  Listen("LevelList", &WinDialog::LevelList);
}

void WinDialog::OnFirstShow(int got) {
  if (got >= 1 && got <= 3) PopStar(0, got);
  AudioController::Play(&AudioController::Success);
  if (MediationAds* ads = MediationAds::Find()) ads->ShowInterAds(true);
}

void WinDialog::PopStar(size_t i, int upTo) {
  if (i >= stars.size() || !stars[i]) return;
  AudioController::Play(&AudioController::Star);
  Transform& t = stars[i]->transform();
  t.SetLocalScale({8, 8, 8});
  Ref<WinDialog> self(this);
  Tweens::Scale(t, 0.98f, 0.5f).OnComplete([self, i, upTo] {
    if (self && static_cast<int>(i) + 1 < upTo) self->PopStar(i + 1, upTo);
  });
}

void WinDialog::Next() {
  Close();
  const int active = EndDialogSteps::ActiveSceneIndex();
  if (active + 1 >= Engine::Current().scenes().sceneCountInBuildSettings()) {
    EndDialogSteps::LoadScene(GameConstants::MAIN_MENU_SCENE, false);
    return;
  }
  ThemeShop* shop = ThemeShop::Ins();
  shop->SetCurLevel(shop->CurLevel() + 1);
  EndDialogSteps::LoadScene(active + 1, false);
}

void WinDialog::Replay() {
  Close();
  EndDialogSteps::LoadScene(EndDialogSteps::ActiveSceneIndex(), false);
}

void WinDialog::LevelList() { EndDialogSteps::ShowThemeShop(); }

}  // namespace vellaby
