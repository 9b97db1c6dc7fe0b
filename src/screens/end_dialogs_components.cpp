/*
 * Registers the dialog and book components with the registry it is given, then connects level play
 * to the dialog manager.
 */
#include "screens/end_dialogs_components.h"

#include "platform/core/component_registry.h"
#include "screens/book_dialog.h"
#include "screens/first_tutorial_dialog.h"
#include "screens/gameover_dialog.h"
#include "screens/level_dialog_door.h"
#include "screens/manual_book.h"
#include "screens/manual_book_dialog.h"
#include "screens/pause_dialog.h"
#include "screens/show_book_btn.h"
#include "screens/win_dialog.h"

namespace vellaby {

void RegisterEndDialogComponents(ComponentRegistry& r) {
  r.Add<WinDialog>();
  r.Add<GameoverDialog>();
  r.Add<PauseDialog>();
  r.Add<FirstTutorialDialog>();
  r.Add<BookDialog>();
  r.Add<ManualBookDialog>();
  r.Add<ManualBook>();
  r.Add<ShowBookBtn>();
  // No component is added here: this hands LevelDialogs the functions that open and query dialogs
  // through DialogDB.
  InstallLevelDialogDoor();
}

}  // namespace vellaby
