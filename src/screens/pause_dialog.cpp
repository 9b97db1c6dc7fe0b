/*
 * Connects the pause dialog's messages to the game clock, the audio controller and the save
 * record. Every way out ends in RunAgainAndSave: Resume reaches it through Close, while Replay and
 * BackHome go through Leave and then ask for a scene.
 */
#include "screens/pause_dialog.h"

#include "audio/audio_controller.h"
#include "platform/input/input.h"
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
  // The sliders start from the volumes in use now, not from the save record.
  if (musicSlider) musicSlider->SetValue(audio->musicVolume);
  if (soundSlider) soundSlider->SetValue(audio->sfxVolume);
}

void PauseDialog::Close() {
  // Without this return an ignored close would still restart time behind the open dialog.
  if (!isShowing) return;
  Dialog::Close();
  RunAgainAndSave();
}

void PauseDialog::Leave() {
  // Close already restarts time and saves; the other branch covers the case in which it would
  // return early.
  if (isShowing) Close();
  else RunAgainAndSave();
}

void PauseDialog::RunAgainAndSave() {
  Time::SetTimeScale(1);
  // Slider changes stay in memory until this save.
  GameData::Ins()->SaveData();
}

void PauseDialog::OnShowingFrame() {
  InputState& in = Input::Current();
  for (KeyCode k : {KeyCode::P, KeyCode::Pause})
    if (in.GetKeyDown(k)) {
      // Used up, so the level does not take the same press to pause again.
      in.UseKey(k);
      // Returning after the first key found means that one frame resumes at most once.
      Resume();
      return;
    }
}

void PauseDialog::OnMusicChange(float value) { AudioController::Ins()->SetPlayerMusicVolume(value); }

void PauseDialog::OnSoundChange(float value) { AudioController::Ins()->SetPlayerSoundVolume(value); }

void PauseDialog::Resume() { Close(); }

void PauseDialog::Replay() {
  // Time must run again before the scene is requested, since a fade counts game time and would
  // wait at scale 0.
  Leave();
  EndDialogSteps::LoadScene(EndDialogSteps::ActiveSceneIndex(), false);
}

void PauseDialog::BackHome() {
  Leave();
  EndDialogSteps::LoadScene(GameConstants::MAIN_MENU_SCENE, true);
}

}  // namespace vellaby
