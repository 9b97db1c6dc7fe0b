/*
 * Shows a reward notice that closes itself on a timer, then brings the coin label up to date.
 */
#include "screens/popup_dialog.h"

#include "audio/audio_controller.h"
#include "platform/core/timer.h"
#include "screens/main_controller.h"

namespace vellaby {

void PopupDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("timeDelay", timeDelay);
  f("hud", hud);
}

// Call before Show, which reads timeDelay when it schedules the close.
void PopupDialog::Init(float timeDelay_, const Sprite& hud_, const std::string& message_) {
  timeDelay = timeDelay_;
  if (Image* img = hud.Get()) img->sprite = hud_;
  if (Text* t = message.Get()) t->SetText(message_);
}

void PopupDialog::Show() {
  Dialog::Show();
  Ref<PopupDialog> self(this);
  Timer::Schedule(this, timeDelay, [self] {
    if (self) self->Close();
  });
  AudioController::Play(&AudioController::reward);
}

void PopupDialog::OnDialogCompleteClosed() {
  Dialog::OnDialogCompleteClosed();
  // The pop-up can also close where there is no home screen controller to refresh.
  if (MainController::HasInstance()) MainController::Ins()->UpdateCoins();
}

}  // namespace vellaby
