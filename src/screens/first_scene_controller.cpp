#include "screens/first_scene_controller.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "screens/dialog_db.h"

namespace vellaby {

void FirstSceneController::Update() {
  if (!Input::GetKeyDown(KeyCode::Escape)) return;
  DialogDB* db = DialogDB::Ins();
  if (db->IsShowing()) return;  // the dialog's own back key has it
  db->Show(db->GetDialog(DialogType::QuitGame), ShowType::REPLACE_CURRENT);
}

}  // namespace vellaby
