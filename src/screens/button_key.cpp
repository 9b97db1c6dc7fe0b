/*
 * Turns a key press into the click event of the object's button, so the button's own listeners do
 * the work.
 */
#include "screens/button_key.h"

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "screens/dialog_db.h"

namespace vellaby {

void ButtonKey::Update() {
  if (!Input::GetKeyDown(keyCode)) return;
  if (DialogDB* db = DialogDB::Find(); db && db->IsShowing()) return;
  // A button that is disabled or not interactable ignores the key too.
  if (Button* b = button.Get(); b && b->isActiveAndEnabled() && b->IsInteractable()) b->onClick.Invoke();
}

}  // namespace vellaby
