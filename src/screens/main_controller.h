#pragma once
// MainController: the home screen's controller. On its first frame it starts the music at the
// saved volumes, grants the starting coins on the very first run and shows the coin balance.

#include "platform/ui/text.h"
#include "progress/singleton.h"

namespace vellaby {

class MainController : public Singleton<MainController> {
  VELLABY_COMPONENT(MainController)
 public:
  Ref<Text> coinCountingText;

  void Describe(Fields& f) override { f("coinCountingText", coinCountingText); }
  void Awake() override { MakeSingleton(false); }
  void Start() override;
  /// Shows the coin balance; other screens call it after the balance changes.
  void UpdateCoins();
};

}  // namespace vellaby
