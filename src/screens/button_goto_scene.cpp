/*
 * A click and the optional key share OnButtonClick, which hands the scene index and fader choice
 * to CUtils.
 */
#include "screens/button_goto_scene.h"

#include "screens/c_utils.h"
#include "screens/dialog_manager.h"

namespace vellaby {

void ButtonGotoScene::OnButtonClick() { CUtils::LoadScene(sceneIndex, useScreenFader); }

void ButtonGotoScene::Update() {
  if (useKeyCode && Input::GetKeyDown(keyCode) && !DialogDB::Ins()->IsShowing()) OnButtonClick();
}

}  // namespace vellaby
