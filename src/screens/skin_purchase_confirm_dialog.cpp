/*
 * Fills the confirmation for one skin and carries out the sale. UpdateUI stores the id that
 * Purchase later reads, so it has to run before the button can send its message. Purchase checks
 * first, then pays, records and saves, and only after that looks up the next dialog, so a content
 * error there does not lose the sale.
 */
#include "screens/skin_purchase_confirm_dialog.h"

#include "platform/core/content_error.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "progress/game_data.h"
#include "progress/skin_shop.h"
#include "screens/dialog_db.h"
#include "screens/main_controller.h"
#include "screens/skin_unlocked_dialog.h"

namespace vellaby {

SkinPurchaseConfirmDialog::SkinPurchaseConfirmDialog() {
  Listen("Purchase", &SkinPurchaseConfirmDialog::Purchase);
}

void SkinPurchaseConfirmDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("skinHud", skinHud);
  f("priceText", priceText);
}

void SkinPurchaseConfirmDialog::UpdateUI(int id) {
  id_ = id;
  const auto& skins = SkinShop::Ins()->skins;
  if (id < 0 || id >= static_cast<int>(skins.size())) return;
  const SkinItem& skin = skins[static_cast<size_t>(id)];
  if (Image* img = skinHud.Get()) img->sprite = skin.unlockedHud;
  if (Text* t = priceText.Get()) t->SetText(std::to_string(skin.price));
}

void SkinPurchaseConfirmDialog::Purchase() {
  const auto& skins = SkinShop::Ins()->skins;
  if (id_ < 0 || id_ >= static_cast<int>(skins.size())) return;
  // A copy, so the skin handed to the next dialog does not depend on the shop's list.
  const SkinItem skin = skins[static_cast<size_t>(id_)];
  GameData* data = GameData::Ins();
  if (skin.price < 0 || !data->IsEnoughToken(skin.price)) return;
  DialogDB* db = DialogDB::Ins();
  db->dialogs.clear();
  data->SpendToken(skin.price);
  // Ownership and the equipped id are set before SaveData so that the save holds both.
  GameData::UpdateItemPref(data->prefData.skinData, SkinShop::SkinId(id_), true);
  data->prefData.curSkinId = id_;
  data->SaveData();
  try {
    Dialog* d = db->GetDialog(DialogType::SkinUnlocked);
    if (auto* unlocked = d->gameObject()->GetComponent<SkinUnlockedDialog>()) unlocked->UpdateUI(skin);
    db->Show(d, ShowType::REPLACE_CURRENT);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
  // Reached after a caught error too, since the coins are spent by then.
  if (MainController::HasInstance()) MainController::Ins()->UpdateCoins();
}

}  // namespace vellaby
