#pragma once
// SkinUnlockedDialog: presents a newly bought skin with the unlock sound, and closes itself
// after two seconds of game time.

#include "platform/ui/image.h"
#include "progress/skin_shop.h"
#include "screens/dialog.h"

namespace vellaby {

class SkinUnlockedDialog : public Dialog {
  VELLABY_COMPONENT(SkinUnlockedDialog)
 public:
  static constexpr float kShowSeconds = 2.0f;

  Ref<Image> skinHud;
  SkinItem skin_;

  void Describe(Fields& f) override;
  void UpdateUI(const SkinItem& skin);
  void Show() override;
};

}  // namespace vellaby
