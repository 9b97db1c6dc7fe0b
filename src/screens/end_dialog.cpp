#include "screens/end_dialog.h"

#include "level/game_manager.h"
#include "screens/end_dialog_steps.h"

namespace vellaby {

void EndDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("levelText", levelText);
  f("coinsText", coinsText);
  f("stars", stars);
}

void EndDialog::Show() {
  Dialog::Show();
  if (wasShow_) return;
  const int got = GameManager::Ins()->stars_;
  EndDialogSteps::FillLabels(levelText.Get(), coinsText.Get(), got);
  EndDialogSteps::HideStars(stars);
  // Marked before the dialog's own part, which asks for an interstitial: an ad that hides and
  // shows the dialog again must not start a second round.
  wasShow_ = true;
  OnFirstShow(got);
}

}  // namespace vellaby
