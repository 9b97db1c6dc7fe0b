#include "screens/level_dialog_door.h"

#include "level/level_dialogs.h"
#include "platform/core/log.h"
#include "screens/book_dialog.h"
#include "screens/dialog_db.h"

namespace vellaby {
namespace {

// LevelDialog repeats the manager's values so that level code needs no dialog header. A value that
// drifted from its DialogType would open another dialog without a word, so each is tied here,
// where both are visible; a LevelDialog added without a line here fails the switch's warning.
constexpr bool SameValue(LevelDialog level, DialogType dialog) {
  return static_cast<int>(level) == static_cast<int>(dialog);
}
static_assert(SameValue(LevelDialog::Pause, DialogType::Pause));
static_assert(SameValue(LevelDialog::Book, DialogType::Book));
static_assert(SameValue(LevelDialog::FirstTutorial, DialogType::FirstTutorial));
static_assert(SameValue(LevelDialog::Gameover, DialogType::Gameover));
static_assert(SameValue(LevelDialog::Win, DialogType::Win));

constexpr DialogType ToType(LevelDialog type) {
  switch (type) {
    case LevelDialog::Pause: return DialogType::Pause;
    case LevelDialog::Book: return DialogType::Book;
    case LevelDialog::FirstTutorial: return DialogType::FirstTutorial;
    case LevelDialog::Gameover: return DialogType::Gameover;
    case LevelDialog::Win: return DialogType::Win;
  }
  return static_cast<DialogType>(static_cast<int>(type));
}

/// The manager, when the run has one; a level scene played on its own has none to open with.
DialogDB* Manager() {
  if (DialogDB::HasInstance()) return DialogDB::Ins();
  Log::Warning("no dialog manager: the dialog is not shown");
  return nullptr;
}

void ShowUnlessOtherActive(LevelDialog type) {
  if (DialogDB* db = Manager()) db->Show(ToType(type), ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
}

void ShowPause() {
  if (DialogDB* db = Manager()) db->Show(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
}

void ShowBook(BookType type) {
  DialogDB* db = Manager();
  if (!db) return;
  Dialog* dialog = nullptr;
  // A content error is logged and the book stays closed, so the exception does not reach level
  // play.
  try {
    dialog = db->GetDialog(DialogType::Book);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
    return;
  }
  // The type is set before Show, so the book already has it when it opens.
  if (auto* book = dynamic_cast<BookDialog*>(dialog)) book->type = type;
  db->Show(dialog, ShowType::REPLACE_CURRENT);
}

bool IsShowing() { return DialogDB::HasInstance() && DialogDB::Ins()->IsShowing(); }

bool IsShowingType(LevelDialog type) {
  return DialogDB::HasInstance() && DialogDB::Ins()->IsShowing(ToType(type));
}

std::string CurrentName() {
  if (!DialogDB::HasInstance() || !DialogDB::Ins()->current) return "";
  return DialogTypeName(DialogDB::Ins()->current->dialogType);
}

}  // namespace

void InstallLevelDialogDoor() {
  // Entries are matched by position, so their order must follow the fields Install expects.
  LevelDialogs::Install({ShowUnlessOtherActive, ShowBook, IsShowing, IsShowingType, CurrentName, ShowPause});
}

}  // namespace vellaby
