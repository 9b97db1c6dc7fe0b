#pragma once
// LevelItemUI: one level's button in the level list: its number, its stars and its lock, as the
// level's save entry says. Only an unlocked level's button answers a press.

#include <functional>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace vellaby {

class LevelItemUI : public Component {
  VELLABY_COMPONENT(LevelItemUI)
 public:
  Ref<Button> btn;
  Ref<Image> hudImage;
  Ref<Image> lockIcon;
  std::vector<Ref<Image>> starImgs;
  Ref<Text> countingText;
  Sprite activeStarSp;
  Sprite inactiveStarSp;
  Sprite lockedSp;
  Sprite unlockedSp;

  void Describe(Fields& f) override;
  /// Shows level `idx` of the current theme; a press on an unlocked level runs `btnAction`.
  /// A level without a save entry keeps the template's look.
  void UpdateUI(int idx, std::function<void()> btnAction);

  /// What the button shows, for the state dump: drawn at all, its number, earned stars, lock.
  bool drawn_ = false;
  int number_ = 0;
  int shownStars_ = 0;
  bool locked_ = false;
};

}  // namespace vellaby
