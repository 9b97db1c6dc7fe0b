/*
 * Presents a skin and closes itself on a timer; UpdateUI has to run first to fill in the picture
 * and message.
 */
#include "screens/skin_unlocked_dialog.h"

#include "audio/audio_controller.h"
#include "platform/core/timer.h"
#include "screens/localize.h"

namespace vellaby {

void SkinUnlockedDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("skinHud", skinHud);
}

void SkinUnlockedDialog::UpdateUI(const SkinItem& skin) {
  skin_ = skin;
  if (Image* img = skinHud.Get()) img->sprite = skin.unlockedHud;
  // A skin without a name leaves the message as it was.
  if (Text* t = message.Get(); t && !skin.name.empty()) 
    t->SetText(LocalizedFormat("unlocked_joins", "{0} joins you!", LocalizedName("skin", skin.name)));
}

void SkinUnlockedDialog::Show() {
  Dialog::Show();
  AudioController::Play(&AudioController::Unlock);
  // The callback tests this Ref, so nothing happens if the dialog is gone before the time is up.
  Ref<SkinUnlockedDialog> self(this);
  Timer::Schedule(this, kShowSeconds, [self] {
    if (self) self->Close();
  });
}

}  // namespace vellaby
