#pragma once
// Steps the end-of-level and pause dialogs share: the level and coins labels, scene changes by
// build index, and the theme shop stacked over a dialog.

#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/text.h"

namespace vellaby {

struct EndDialogSteps {
  /// "Level N" for the current level and the coins `stars` earn, on the labels that are present.
  static void FillLabels(Text* levelText, Text* coinsText, int stars);
  /// Sets the scale of every present star to zero.
  static void HideStars(const std::vector<Ref<GameObject>>& stars);
  /// The build index of the scene being played.
  static int ActiveSceneIndex();
  /// Loads a scene through SceneUtils::LoadScene.
  static void LoadScene(int buildIndex, bool useScreenFader);
  /// The theme shop over the dialog, which comes back when the shop closes.
  static void ShowThemeShop();
};

}  // namespace vellaby
