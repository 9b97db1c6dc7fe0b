/*
 * Fills the end dialogs' labels, hides their stars and forwards scene loads and the theme shop,
 * holding no state between calls.
 */
#include "screens/end_dialog_steps.h"

#include <string>

#include "platform/core/log.h"
#include "progress/config_controller.h"
#include "progress/theme_shop.h"
#include "screens/dialog_db.h"
#include "screens/localize.h"
#include "screens/scene_utils.h"

namespace vellaby {

void EndDialogSteps::FillLabels(Text* levelText, Text* coinsText, int stars) {
  // CurLevel counts from 0, so index 0 is shown as level 1.
  if (levelText) levelText->SetText(Localized("level_label", "Level") + " " + std::to_string(ThemeShop::Ins()->CurLevel() + 1));
  if (coinsText)
    coinsText->SetText(std::to_string(stars * ConfigController::Ins()->config.coinsPerStar));
}

void EndDialogSteps::HideStars(const std::vector<Ref<GameObject>>& stars) {
  // Zero scale hides a star without deactivating its object; empty refs are skipped.
  for (const auto& s : stars)
    if (s) s->transform().SetLocalScale({0, 0, 0});
}

int EndDialogSteps::ActiveSceneIndex() {
  const Scene* s = Engine::Current().scenes().GetActiveScene();
  // -1 means no scene is active, so test for it before using the result as an index.
  return s ? s->buildIndex : -1;
}

void EndDialogSteps::LoadScene(int buildIndex, bool useScreenFader) {
  SceneUtils::LoadScene(buildIndex, useScreenFader);
}

void EndDialogSteps::ShowThemeShop() {
  // A ContentError is logged and goes no further; other exceptions still reach the caller.
  try {
    DialogDB::Ins()->Show(DialogType::ThemeShop, ShowType::STACK);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
}

}  // namespace vellaby
