#include "screens/quit_game_dialog.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "screens/dialog_manager.h"

namespace vellaby {

void QuitGameDialog::Start() {
  YesNoDialog::Start();
  onYesClick = [this] { Quit(); };
  onNoClick = [this] { PlayOn(); };
}

void QuitGameDialog::Quit() { Engine::Current().RequestQuit(); }

void QuitGameDialog::PlayOn() { Close(); }

void FirstSceneController::Update() {
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  DialogDB* db = DialogDB::Ins();
  if (db->IsShowing()) return;  // the dialog's own back key has it
  db->Show(db->GetDialog(DialogType::QuitGame), ShowType::REPLACE_CURRENT);
}

}  // namespace vellaby
