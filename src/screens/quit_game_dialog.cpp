/*
 * Answers yes by asking the engine to quit and no by closing the dialog; both callbacks are set
 * after the base start, so they override any set there.
 */
#include "screens/quit_game_dialog.h"

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "screens/dialog_db.h"

namespace vellaby {

void QuitGameDialog::Start() {
  YesNoDialog::Start();
  onYesClick = [this] { Quit(); };
  onNoClick = [this] { PlayOn(); };
}

void QuitGameDialog::Quit() { Engine::Current().RequestQuit(); }

void QuitGameDialog::PlayOn() { Close(); }

}  // namespace vellaby
