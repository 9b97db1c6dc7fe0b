#pragma once
// SkinPurchaseConfirmDialog: "buy this archer?" over the skin shop. Confirming pays, owns and
// equips the skin, empties the dialog stack (so the shop beneath does not come back) and
// presents the new skin. Content binds the confirm button to "Purchase".

#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "screens/dialog.h"

namespace vellaby {

class SkinPurchaseConfirmDialog : public Dialog {
  VELLABY_COMPONENT(SkinPurchaseConfirmDialog)
 public:
  SkinPurchaseConfirmDialog();

  Ref<Image> skinHud;
  Ref<Text> priceText;
  int id_ = 0;

  void Describe(Fields& f) override;
  void UpdateUI(int id);
  /// Does nothing for a skin that is missing or that the coins do not cover.
  void Purchase();
};

}  // namespace vellaby
