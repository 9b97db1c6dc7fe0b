/*
 * Forwards level play's dialog requests through the function pointers in the current engine's
 * door, which Install must fill first. While a pointer is null, a show request only logs a
 * warning, and a query quietly answers false or an empty string.
 */
#include "level/level_dialogs.h"

#include "platform/core/engine_slot.h"
#include "platform/core/log.h"

namespace vellaby {
namespace {

// The dialog side's door, one per engine.
LevelDialogDoor& Door() { return CurrentSlot<LevelDialogDoor>(); }

void NotShown() { Log::Warning("no dialog manager: the dialog is not shown"); }

}  // namespace

// Overwrites the whole door of the engine current at the call, so a pointer left null in `door`
// clears one set earlier.
void LevelDialogs::Install(const LevelDialogDoor& door) { Door() = door; }

const char* LevelDialogs::Name(LevelDialog type) {
  switch (type) {
    case LevelDialog::Pause: return "Pause";
    case LevelDialog::Book: return "Book";
    case LevelDialog::FirstTutorial: return "FirstTutorial";
    case LevelDialog::Gameover: return "Gameover";
    case LevelDialog::Win: return "Win";
  }
  // Reached only by a value outside the enumerators, such as one cast from an int.
  return "";
}

void LevelDialogs::ShowUnlessOtherActive(LevelDialog type) {
  if (Door().showUnlessOtherActive) Door().showUnlessOtherActive(type);
  else NotShown();
}

void LevelDialogs::ShowPause() {
  if (Door().showPause) Door().showPause();
  else NotShown();
}

void LevelDialogs::ShowBook(BookType type) {
  if (Door().showBook) Door().showBook(type);
  else NotShown();
}

bool LevelDialogs::IsShowing() { return Door().isShowing && Door().isShowing(); }

// The null test short-circuits, so the pointer is never called unset.
bool LevelDialogs::IsShowing(LevelDialog type) {
  return Door().isShowingType && Door().isShowingType(type);
}

std::string LevelDialogs::CurrentName() {
  return Door().currentName ? Door().currentName() : std::string();
}

}  // namespace vellaby
