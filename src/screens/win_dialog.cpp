/*
 * Carries out the one-time effects of a win when the dialog is first shown, and turns its button
 * messages into scene loads, the board or the theme shop. OnFirstShow starts the stars, asks for
 * the ad and submits the result; PopStar then carries itself from star to star through tween
 * callbacks. PrepareAhead does part of the submission's work beforehand.
 */
#include "screens/win_dialog.h"

#include "audio/audio_controller.h"
#include "level/game_manager.h"
#include "platform/tween/tween.h"
#include "progress/game_constants.h"
#include "progress/pref_cipher.h"
#include "progress/theme_shop.h"
#include "screens/board_panel.h"
#include "screens/end_dialog_steps.h"
#include "services/leaderboard.h"
#include "services/mediation_ads.h"

namespace vellaby {

WinDialog::WinDialog() {
  Listen("Next", &WinDialog::Next);
  Listen("Replay", &WinDialog::Replay);
  Listen("LevelList", &WinDialog::LevelList);
  Listen("Board", &WinDialog::ShowBoard);
}

bool WinDialog::PrepareAhead() {
  // The show records the level's best on the board, which seals two preference keys; a key's
  // cipher is derived once per process, a long computation, made here on an idle frame rather
  // than on the frame the win comes up on.
  static constexpr const char* kKeys[] = {Leaderboard::kBestsKey, Leaderboard::kPendingKey};
  constexpr size_t kCount = sizeof kKeys / sizeof kKeys[0];
  // keysPrepared_ lasts between calls: with two keys the first call returns true (more to do), the
  // second false, and later calls derive nothing.
  if (keysPrepared_ < kCount) PrefCipher::ForKey(kKeys[keysPrepared_++], PrefSalts::Current());
  return keysPrepared_ < kCount;
}

void WinDialog::Describe(Fields& f) {
  EndDialog::Describe(f);
  f("board", board);
}

void WinDialog::OnFirstShow(int got) {
  if (got >= 1 && got <= 3) PopStar(0, got);
  AudioController::Play(&AudioController::Success);
  if (MediationAds* ads = MediationAds::Find()) ads->ShowInterAds(true);
  if (BoardPanel* b = board.Get()) b->Close();
  // The win goes to the level's board: the time it took and the arrows shot.
  GameManager* gm = GameManager::Find();
  Leaderboard* lb = Leaderboard::Find();
  if (gm && lb) {
    const int level = ThemeShop::Ins()->CurLevel();
    // CurTime is what remains of the limit, so a limit of 60 with 45 left submits 15.
    const double time = static_cast<double>(gm->data.timeLimit - gm->CurTime());
    const int shot = gm->ArrowLimit(level) - static_cast<int>(gm->CurArrow());
    lb->Submit(gm->LevelTheme(), level, got, time, shot);
  }
}

void WinDialog::ShowBoard() {
  BoardPanel* b = board.Get();
  GameManager* gm = GameManager::Find();
  if (!b || !gm) return;
  const int theme = gm->LevelTheme();
  const auto& items = ThemeShop::Ins()->items;
  // A theme outside the shop's items counts as having one level, so the list is not read out of
  // range.
  const int levels = theme >= 0 && theme < static_cast<int>(items.size()) ? items[static_cast<size_t>(theme)].maxLevel : 1;
  b->OpenFor(theme, ThemeShop::Ins()->CurLevel(), levels);
}

void WinDialog::PopStar(size_t i, int upTo) {
  // An unset star ends the chain, so the stars after it do not pop either.
  if (i >= stars.size() || !stars[i]) return;
  AudioController::Play(&AudioController::Star);
  Transform& t = stars[i]->transform();
  t.SetLocalScale({8, 8, 8});
  Ref<WinDialog> self(this);
  // With upTo 3, the end of star 0 starts star 1 and the end of star 1 starts star 2; after star 2
  // the test 3 < 3 fails and the chain stops.
  Tweens::Scale(t, 0.98f, 0.5f).OnComplete([self, i, upTo] {
    if (self && static_cast<int>(i) + 1 < upTo) self->PopStar(i + 1, upTo);
  });
}

void WinDialog::Next() {
  Close();
  const int active = EndDialogSteps::ActiveSceneIndex();
  // With 5 scenes in the build, active scene 4 gives 5 >= 5: there is no next level, so the menu
  // loads and the current level stays as it is.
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
