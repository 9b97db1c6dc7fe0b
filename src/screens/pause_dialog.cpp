#include "screens/pause_dialog.h"

#include "audio/audio_controller.h"
#include "progress/game_constants.h"
#include "progress/game_data.h"
#include "screens/end_dialog_steps.h"

namespace vellaby {

PauseDialog::PauseDialog() {
  Listen("OnMusicChange", [this](const MessageArg& a) { OnMusicChange(ArgFloat(a)); });
  Listen("OnSoundChange", [this](const MessageArg& a) { OnSoundChange(ArgFloat(a)); });
  Listen("Resume", &PauseDialog::Resume);
  Listen("Replay", &PauseDialog::Replay);
  Listen("BackHome", &PauseDialog::BackHome);
}

void PauseDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("musicSlider", musicSlider);
  f("soundSlider", soundSlider);
}

void PauseDialog::Show() {
  Time::SetTimeScale(0);
  Dialog::Show();
  AudioController* audio = AudioController::Ins();
  if (musicSlider) musicSlider->SetValue(audio->musicVolume);
  if (soundSlider) soundSlider->SetValue(audio->sfxVolume);
}

void PauseDialog::Close() {
  Dialog::Close();
  // Even when the dialog is still opening and the close is ignored, the game must not stay
  // frozen behind the scene change that follows.
  Time::SetTimeScale(1);
  GameData::Ins()->SaveData();
}

void PauseDialog::Hide() {
  Dialog::Hide();
  Time::SetTimeScale(1);
}

void PauseDialog::OnMusicChange(float value) { AudioController::Ins()->SetPlayerMusicVolume(value); }

void PauseDialog::OnSoundChange(float value) { AudioController::Ins()->SetPlayerSoundVolume(value); }

void PauseDialog::Resume() { Close(); }

void PauseDialog::Replay() {
  Close();
  EndDialogSteps::LoadScene(EndDialogSteps::ActiveSceneIndex(), false);
}

void PauseDialog::BackHome() {
  Close();
  EndDialogSteps::LoadScene(GameConstants::MAIN_MENU_SCENE, true);
}

}  // namespace vellaby
