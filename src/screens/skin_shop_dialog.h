#pragma once
// SkinShopDialog: the archer skins in a carousel of three pictures (previous, selected, next).
// The shop opens on the equipped skin; browsing onto an owned skin equips it at once, browsing
// onto one not owned shows its price and its buy button. Buying asks for confirmation over the
// shop, or, without the coins, opens the out-of-coins dialog over it; the shop shows again on the
// same archer when the dialog over it goes.
//
// Content binds the arrows to "Next" and "Prev", the buy button to "UnlockSkin".

#include <vector>

#include "platform/core/json.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/skin_shop.h"
#include "screens/dialog.h"

namespace vellaby {

class SkinShopDialog : public Dialog {
  VELLABY_COMPONENT(SkinShopDialog)
 public:
  SkinShopDialog();

  Ref<Text> coinCountingText;
  Ref<Text> priceText;
  /// 0 the previous skin, 1 the selected one, 2 the next.
  std::vector<Ref<Image>> hudItems;
  Ref<GameObject> priceArea;
  Ref<GameObject> OwnedText;
  /// Shows the selected skin's name, when content gives one.
  Ref<Text> nameText;

  std::vector<SkinItem> skins_;
  int curIdx_ = 0;
  int idxTracking_ = 0;
  int stepTracking_ = 0;
  bool endOfPrev_ = false;
  bool endOfNext_ = false;

  void Describe(Fields& f) override;
  void Show() override;
  void Next();
  void Prev();
  void UnlockSkin();

  /// What the player sees: {"selected", "owned", "price" (null while owned), "equipped",
  /// "coins", "slots": [skin index or null, x3]}.
  Json DumpState() const;
  /// The "shop" member of the state dump while the skin shop is the current dialog; else null.
  static Json DumpMember();

 private:
  void Move(int step);
  void Draw();
  int shownCoins_ = 0;
  /// Shown before: a show that brings the shop back keeps the archer the player browsed to.
  bool shown_ = false;
};

}  // namespace vellaby
