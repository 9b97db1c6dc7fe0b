#pragma once
// ThemeShopDialog: the themes as cards, one per page, with the player's total stars. Drawing a
// card unlocks its theme once the stars reach the price; picking an unlocked card makes its
// theme current and stacks that theme's level list over the shop. The shop opens at the page of
// the theme in play.

#include <vector>

#include "platform/core/json.h"
#include "platform/ui/text.h"
#include "progress/theme_shop.h"
#include "screens/grid_slider_dialog.h"

namespace vellaby {

class ThemeShopDialog : public GridSliderDialog {
  VELLABY_COMPONENT(ThemeShopDialog)
 public:
  /// Seconds after the show at which the shop turns to the current theme's page.
  static constexpr float kTurnToCurrentDelay = 0.1f;

  ThemeShopDialog();

  Ref<Text> starCountingText;
  std::vector<ThemeShopItem> thems_;
  bool hasWorkshop_ = false;
  bool cardsMadeAhead_ = false;
  void DrawWorkshopCard(GameObject* item);

  void Describe(Fields& f) override;
  void Show() override;
  void ItemHandle(GameObject* item, int index) override;
  /// Copies the cards ahead, and on the next frame reads the pictures they show.
  bool PrepareAhead() override;

 protected:
  /// The cards the show draws: one per theme, and the workshop's when the game has one.
  int ItemsAhead() const override;

 public:
  void BackBtn() { Close(); }

  /// The stars of every unlocked level of every theme.
  static int TotalStars();
  /// What the player sees: {"page", "stars", "cards": [{"unlocked", "price"}]}.
  Json DumpState() const;

 private:
  int shownStars_ = 0;
};

}  // namespace vellaby
