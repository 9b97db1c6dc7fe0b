/*
 * Plays the entrance as two independent strands: the title and coins move at once, with meat and
 * face chained to the coins, while the buttons run on their own delay.
 */
#include "screens/main_gui_anim.h"

#include "platform/core/game_object.h"
#include "platform/tween/tween.h"

namespace vellaby {

void MainGUIAnim::Describe(Fields& f) {
  f("title", title);
  f("coins", coins);
  f("meat", meat);
  f("face", face);
  f("playBtn", playBtn);
  f("settingBtn", settingBtn);
  f("rateBtn", rateBtn);
  f("skinBtn", skinBtn);
}

void MainGUIAnim::Start() {
  if (RectTransform* t = title.Get()) Tweens::AnchorPos(t, {0, -220}, kMoveTime);
  if (RectTransform* c = coins.Get()) {
    Ref<MainGUIAnim> self(this);
    // The chained pair ends about 0.6 s in (0.3 + 0.3). Without coins this callback never exists,
    // so meat and face stay put.
    Tweens::AnchorPos(c, {194.5f, 0}, kMoveTime).OnComplete([self] {
      if (!self) return;
      if (RectTransform* m = self->meat.Get()) Tweens::AnchorPos(m, {400, -350}, kMoveTime);
      if (RectTransform* fc = self->face.Get()) Tweens::AnchorPos(fc, {-400, -140}, kMoveTime);
    });
  }
  // Not tied to the slides: 0.5 s delay plus 0.3 s growth.
  for (const Ref<RectTransform>& b : {playBtn, settingBtn, rateBtn, skinBtn})
    if (RectTransform* r = b.Get()) Tweens::Scale(r->transform(), 1.0f, kMoveTime).SetDelay(kButtonDelay);
}

}  // namespace vellaby
