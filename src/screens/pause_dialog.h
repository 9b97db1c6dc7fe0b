#pragma once
// PauseDialog: freezes the game (time scale 0) while it is open and holds the music and sound
// volume sliders and the replay and home buttons. Closing restores the time and saves.

#include "platform/ui/slider.h"
#include "screens/dialog.h"

namespace vellaby {

class PauseDialog : public Dialog {
  VELLABY_COMPONENT(PauseDialog)

 public:
  PauseDialog();

  Ref<Slider> musicSlider;
  Ref<Slider> soundSlider;

  void Describe(Fields& f) override;
  void Show() override;
  void Close() override;
  /// Hidden under a stacked dialog (the manual), the game runs again so its pages can glide;
  /// the level stays paused by that dialog, and showing this one again freezes it once more.
  void Hide() override;
  /// The live music volume, its source and the save record's musicVol; nothing is written to
  /// disk until the dialog closes.
  void OnMusicChange(float value);
  void OnSoundChange(float value);
  void Resume();
  void Replay();
  void BackHome();
};

}  // namespace vellaby
