#include "level/level_dialogs.h"

#include <optional>

#include "platform/core/engine.h"
#include "level/level_controller.h"
#include "platform/core/log.h"
#include "progress/prefs.h"

namespace vellaby {
namespace {

// Until the dialog manager is wired in, the current dialog is remembered here per scene, so the
// show rules and the outcome checks behave as they will.
struct Current {
  std::optional<LevelDialog> type;
  int sceneId = -1;
};
Current g_current;

bool Live() {
  const Scene* s = Engine::Current().scenes().GetActiveScene();
  return g_current.type && s && s->id == g_current.sceneId;
}

// The tutorial and the book have no screen yet: they close as soon as they open, with the
// state changes their close makes.
void CloseAtOnce(LevelDialog type) {
  Log::Info("dialog {} opens and closes", LevelDialogs::Name(type));
  if (type == LevelDialog::FirstTutorial) Prefs::SetIsTutorialPassed(true);
  if (GameManager::HasInstance()) GameManager::Ins()->state = GameManager::GameState::Playing;
}

void Open(LevelDialog type) {
  if (type == LevelDialog::FirstTutorial || type == LevelDialog::Book) {
    CloseAtOnce(type);
    return;
  }
  const Scene* s = Engine::Current().scenes().GetActiveScene();
  g_current.type = type;
  g_current.sceneId = s ? s->id : -1;
  Log::Info("dialog {} opens", LevelDialogs::Name(type));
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
  if (Live()) return;
  Open(type);
}

void LevelDialogs::ShowBook(BookType) { Open(LevelDialog::Book); }

bool LevelDialogs::IsShowing() { return Live(); }

bool LevelDialogs::IsShowing(LevelDialog type) { return Live() && *g_current.type == type; }

std::string LevelDialogs::CurrentName() { return Live() ? Name(*g_current.type) : ""; }

}  // namespace vellaby
