/*
 * Loads the configured scene on a click or, when useKeyCode is set, on a key press, both by way of
 * OnButtonClick.
 */
#include "screens/button_goto_scene.h"

#include "platform/input/input.h"
#include "screens/dialog_db.h"
#include "screens/scene_utils.h"

namespace vellaby {

void ButtonGotoScene::OnButtonClick() { SceneUtils::LoadScene(sceneIndex, useScreenFader); }

void ButtonGotoScene::Update() {
  if (!useKeyCode || !Input::GetKeyDown(keyCode)) return;
  if (DialogDB* db = DialogDB::Find(); db && db->IsShowing()) return;
  OnButtonClick();
}

}  // namespace vellaby
