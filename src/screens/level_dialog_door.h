#pragma once
// The dialog manager's side of the level's dialog door (level/level_dialogs.h).

namespace vellaby {

/// Lets level play open its dialogs through the dialog manager of the current engine.
void InstallLevelDialogDoor();

}  // namespace vellaby
