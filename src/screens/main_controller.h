#pragma once
// MainController: the home screen's controller. On its first frame it starts the music at the
// saved volumes, grants the starting coins on the very first run and shows the coin balance.
// Content binds its buttons to the messages "Rate", "OpenThemeShop" and "OpenSkinShop".

#include "platform/ui/text.h"
#include "progress/singleton.h"

namespace vellaby {

class MainController : public Singleton<MainController> {
  VELLABY_COMPONENT(MainController)
 public:
  MainController();

  Ref<Text> coinCountingText;

  void Describe(Fields& f) override { f("coinCountingText", coinCountingText); }
  void Awake() override { MakeSingleton(false); }
  void Start() override;
  /// Shows the coin balance; other screens call it after the balance changes.
  void UpdateCoins();
  /// Reports the rating visit and opens the store page; the save record's userRated stays.
  void Rate();
  /// Reports the shop visit and opens the theme shop, unless another dialog is open.
  void OpenThemeShop();
  /// Opens the skin shop, unless another dialog is open.
  void OpenSkinShop();
};

}  // namespace vellaby
