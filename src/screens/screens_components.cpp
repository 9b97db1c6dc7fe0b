#include "screens/screens_components.h"

#include "platform/core/component_registry.h"
#include "screens/btn_base.h"
#include "screens/button_goto_scene.h"
#include "screens/dialog.h"
#include "screens/dialog_anim.h"
#include "screens/dialog_manager.h"
#include "screens/dialog_overlay.h"
#include "screens/main_controller.h"
#include "screens/ok_dialog.h"
#include "screens/open_dialog_btn.h"
#include "screens/quit_game_dialog.h"
#include "screens/typing_txt.h"
#include "screens/yes_no_dialog.h"

namespace vellaby {

void RegisterScreensComponents(ComponentRegistry& r) {
  r.Add<DialogDB>();
  r.Add<Dialog>();
  r.Add<YesNoDialog>();
  r.Add<OkDialog>();
  r.Add<DialogAnim>();
  r.Add<DialogOverlay>();
  r.Add<BtnBase>();
  r.Add<OpenDialogBtn>();
  r.Add<MyButton>();
  r.Add<ButtonGotoScene>();
  r.Add<PlayCurrentLevelButton>();
  r.Add<MainController>();
  r.Add<QuitGameDialog>();
  r.Add<FirstSceneController>();
  r.Add<TypingTxt>();
}

}  // namespace vellaby
