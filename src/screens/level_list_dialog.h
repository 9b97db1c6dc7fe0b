#pragma once
// LevelListDialog: the levels of the current theme as a grid of buttons (number, stars, lock),
// under the theme's name and its stars, on a background in the theme's colour. Picking an
// unlocked level closes the list; once the close has finished the dialog stack is emptied and
// the level's scene loads. Back only closes, and the theme shop below comes back.

#include <vector>

#include "platform/core/json.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progress/theme_shop.h"
#include "screens/dialog.h"

namespace vellaby {

class BoardPanel;
class LevelItemUI;

class LevelListDialog : public Dialog {
  VELLABY_COMPONENT(LevelListDialog)
 public:
  LevelListDialog();

  Ref<Image> bg;
  Ref<Text> nameText;
  Ref<Text> starCountingText;
  Ref<RectTransform> gridRoot;
  /// One button template per theme index.
  std::vector<Ref<LevelItemUI>> itemUIs;
  /// One background colour per theme index.
  std::vector<Color> bgColors;
  /// Whether the picked level's scene comes in behind the screen fader.
  bool useScreenFader = false;
  /// The level board, opened by the "Board" button on the newest open level of the theme.
  Ref<BoardPanel> board;

  bool levelClicked_ = false;
  int curLevel_ = 0;
  std::vector<ThemeShopItem> thems_;

  void Describe(Fields& f) override;
  void Show() override;
  void Back() { Close(); }
  void ShowBoard();
  void OnDialogCompleteClosed() override;
  /// Rebuilds the grid for the current theme, with the buttons made ahead when they are for it.
  void UpdateUI();
  /// Copies the current theme's buttons ahead of the show.
  bool PrepareAhead() override;

  /// What the player sees: {"theme", "name", "stars", "buttons": [{"number", "stars", "locked"}]}.
  Json DumpState() const;

 private:
  /// The pick of level `idx`; ignored while the list is not showing (a close then would not go
  /// ahead, and the pick would wait for the back button instead).
  void Pick(int idx);
  /// The build index of level `idx` of the current theme.
  int LevelSceneOf(int idx) const;
  std::vector<Ref<LevelItemUI>> buttons_;
  // Buttons made ahead (inactive, under gridRoot) and the theme they are for; -1: none.
  std::vector<Ref<LevelItemUI>> spares_;
  int spareTheme_ = -1;
  int themeStars_ = 0;
};

}  // namespace vellaby
