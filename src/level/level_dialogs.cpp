#include "level/level_dialogs.h"

#include "platform/core/log.h"
#include "screens/dialog_manager.h"
#include "screens/tutorial_dialogs.h"

namespace vellaby {
namespace {

DialogType ToType(LevelDialog type) { return static_cast<DialogType>(static_cast<int>(type)); }

/// The manager, when the run has one; a level scene played on its own has none to open with.
DialogDB* Manager() {
  if (DialogDB::HasInstance()) return DialogDB::Ins();
  Log::Warning("no dialog manager: the dialog is not shown");
  return nullptr;
}

}  // namespace

const char* LevelDialogs::Name(LevelDialog type) {
  switch (type) {
    case LevelDialog::Pause: return "Pause";
    case LevelDialog::Book: return "Book";
    case LevelDialog::FirstTutorial: return "FirstTutorial";
    case LevelDialog::Gameover: return "Gameover";
    case LevelDialog::Win: return "Win";
  }
  return "";
}

void LevelDialogs::ShowUnlessOtherActive(LevelDialog type) {
  if (DialogDB* db = Manager()) db->Show(ToType(type), ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
}

void LevelDialogs::ShowBook(BookType type) {
  DialogDB* db = Manager();
  if (!db) return;
  Dialog* dialog = nullptr;
  try {
    dialog = db->GetDialog(DialogType::Book);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
    return;
  }
  if (auto* book = dynamic_cast<BookDialog*>(dialog)) book->bookType = type;
  db->Show(dialog, ShowType::REPLACE_CURRENT);
}

bool LevelDialogs::IsShowing() { return DialogDB::HasInstance() && DialogDB::Ins()->IsShowing(); }

bool LevelDialogs::IsShowing(LevelDialog type) {
  return DialogDB::HasInstance() && DialogDB::Ins()->IsShowing(ToType(type));
}

std::string LevelDialogs::CurrentName() {
  if (!DialogDB::HasInstance() || !DialogDB::Ins()->current) return "";
  return DialogTypeName(DialogDB::Ins()->current->dialogType);
}

}  // namespace vellaby
