#pragma once
// PauseDialog: freezes the game (time scale 0) while it is open and holds the music and sound
// volume sliders and the replay and home buttons. Closing restores the time and saves. The game
// stays frozen the whole time the dialog is open, also while the manual or a book is stacked
// over it: no game time passes until the player resumes or leaves. P and the Pause key resume,
// as Escape does.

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
  /// Closes the dialog and lets the game run again; a close ignored because the dialog is still
  /// opening leaves it open and the game frozen.
  void Close() override;
  /// The live music volume, its source and the save record's musicVol; nothing is written to
  /// disk until the dialog closes.
  void OnMusicChange(float value);
  void OnSoundChange(float value);
  void Resume();
  void Replay();
  void BackHome();

 protected:
  void OnShowingFrame() override;

 private:
  /// Closes for a scene change: the time runs again and the data is saved even when the dialog
  /// is still opening and ignores the close, since the next scene must not start frozen.
  void Leave();
  void RunAgainAndSave();
};

}  // namespace vellaby
