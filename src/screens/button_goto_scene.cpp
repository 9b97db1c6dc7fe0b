#include "screens/button_goto_scene.h"

#include "platform/input/input.h"
#include "screens/c_utils.h"
#include "screens/dialog_manager.h"

namespace vellaby {

void ButtonGotoScene::OnButtonClick() { CUtils::LoadScene(sceneIndex, useScreenFader); }

void ButtonGotoScene::Update() {
  if (!useKeyCode || !Input::GetKeyDown(keyCode)) return;
  if (DialogDB* db = DialogDB::Find(); db && db->IsShowing()) return;
  OnButtonClick();
}

}  // namespace vellaby
