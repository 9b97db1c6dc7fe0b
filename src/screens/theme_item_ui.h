#pragma once
// ThemeItemUI: one theme's card in the theme shop: its picture and flag, its name, and over a
// locked theme the lock with the star price. Only an unlocked card answers a press.

#include <functional>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/theme_shop.h"

namespace vellaby {

class ThemeItemUI : public Component {
  VELLABY_COMPONENT(ThemeItemUI)
 public:
  Ref<Image> hudImage;
  Ref<Image> flag;
  Ref<Image> lockOverlay;
  Ref<Text> priceText;
  Ref<Button> btn;
  /// The theme's name; may be absent.
  Ref<Text> nameText;

  void Describe(Fields& f) override;
  /// Shows theme `idx` as its save entry says; a press on an unlocked card runs `btnAction`.
  /// Without the item or its entry the card keeps the template's look.
  void UpdateUI(int idx, const ThemeShopItem* item, std::function<void()> btnAction);

  /// What the card shows, for the state dump: drawn at all, unlocked, and the theme's price.
  bool drawn_ = false;
  bool unlocked_ = false;
  int price_ = 0;

 private:
  static void ShowSprite(Image* image, const std::string& path, int idx);
};

}  // namespace vellaby
