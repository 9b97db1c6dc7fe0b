#pragma once
// PopupDialog: the reward pop-up. It shows a picture and a message, plays the reward sound and
// closes itself after `timeDelay` seconds of game time (so a pop-up shown while the game is
// paused waits for time to run again); once closed it refreshes the home screen's coins.

#include <optional>
#include <string>

#include "platform/render/sprite.h"
#include "platform/ui/image.h"
#include "screens/dialog.h"

namespace vellaby {

class PopupDialog : public Dialog {
  VELLABY_COMPONENT(PopupDialog)
 public:
  float timeDelay = 3;
  Ref<Image> hud;

  void Describe(Fields& f) override;
  /// `hud_` replaces the picture when the dialog has one (an empty sprite included); `message_`
  /// fills the message label when it has one.
  void Init(float timeDelay_, const Sprite& hud_, const std::string& message_);
  void Show() override;
  void OnDialogCompleteClosed() override;
};

}  // namespace vellaby
