/*
 * Drives the carousel from a copy of the skin list taken at each Show. Next and Prev go through
 * Move, which shifts curIdx_, redraws and, on an owned skin, stores it as the equipped one.
 * UnlockSkin stacks either the confirmation or the out-of-coins dialog over the shop. Move, Draw
 * and UnlockSkin work on skins_, which is empty until Show has run.
 */
#include "screens/skin_shop_dialog.h"

#include "platform/core/content_error.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "progress/game_data.h"
#include "screens/dialog_db.h"
#include "screens/localize.h"
#include "screens/skin_purchase_confirm_dialog.h"

namespace vellaby {

SkinShopDialog::SkinShopDialog() {
  Listen("Next", &SkinShopDialog::Next);
  Listen("Prev", &SkinShopDialog::Prev);
  Listen("UnlockSkin", &SkinShopDialog::UnlockSkin);
}

void SkinShopDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("coinCountingText", coinCountingText);
  f("priceText", priceText);
  f("hudItems", hudItems);
  f("priceArea", priceArea);
  f("OwnedText", OwnedText);
  f("nameText", nameText);
}

void SkinShopDialog::Show() {
  Dialog::Show();
  skins_ = SkinShop::Ins()->skins;
  GameData* data = GameData::Ins();
  // Kept for DumpState, which reports the amount that was drawn and not a later balance.
  shownCoins_ = data->prefData.token;
  if (Text* t = coinCountingText.Get()) t->SetText(std::to_string(shownCoins_));
  const int n = static_cast<int>(skins_.size());
  // The equipped skin is the starting point on the first show, or when the list no longer reaches
  // the old index. An equipped id of 9 with 5 skins becomes 4. An empty list gets 0 without a
  // clamp, whose upper bound would be -1.
  if (!shown_ || curIdx_ >= n) {
    curIdx_ = n > 0 ? std::clamp(data->prefData.curSkinId, 0, n - 1) : 0;
    idxTracking_ = curIdx_;
    stepTracking_ = 0;
  }
  shown_ = true;
  Draw();
}

void SkinShopDialog::Next() { Move(1); }
void SkinShopDialog::Prev() { Move(-1); }

void SkinShopDialog::Move(int step) {
  const int n = static_cast<int>(skins_.size());
  if (n == 0) return;
  stepTracking_ = step;
  idxTracking_ = curIdx_;
  // Stops at the ends without wrapping: with 5 skins, a step of 1 from index 4 stays at 4.
  curIdx_ = std::clamp(curIdx_ + step, 0, n - 1);
  Draw();
  // Runs on each step that ends on an owned skin, even when the clamp left the index where it was.
  if (SkinShop::IsOwned(curIdx_)) {
    GameData* data = GameData::Ins();
    data->prefData.curSkinId = curIdx_;
    data->SaveData();
  }
}

void SkinShopDialog::Draw() {
  const int n = static_cast<int>(skins_.size());
  endOfPrev_ = curIdx_ <= 0;
  endOfNext_ = curIdx_ >= n - 1;
  for (int slot = 0; slot < 3 && slot < static_cast<int>(hudItems.size()); ++slot) {
    Image* img = hudItems[static_cast<size_t>(slot)].Get();
    if (!img) continue;
    // With curIdx_ at 2 the slots show skins 1, 2 and 3. With curIdx_ at 0, slot 0 would be skin
    // -1 and is hidden.
    const int skin = curIdx_ + slot - 1;
    const bool hidden = (slot == 0 && endOfPrev_) || (slot == 2 && endOfNext_) || skin < 0 ||
                        skin >= n;
    img->gameObject()->SetActive(!hidden);
    if (hidden) continue;
    // A skin without an entry keeps the slot's previous picture.
    const BaseItemPref* e =
        GameData::GetItemPref(GameData::Ins()->prefData.skinData, SkinShop::SkinId(skin));
    if (!e) continue;
    const SkinItem& item = skins_[static_cast<size_t>(skin)];
    img->sprite = e->unlocked == 1 ? item.unlockedHud : item.lockedHud;
  }
  // An empty list has had its slots hidden above; what follows indexes skins_ and needs an entry.
  if (n == 0) return;
  const SkinItem& selected = skins_[static_cast<size_t>(curIdx_)];
  const bool owned = SkinShop::IsOwned(curIdx_);
  if (GameObject* p = priceArea.Get()) p->SetActive(!owned);
  if (GameObject* o = OwnedText.Get()) o->SetActive(owned);
  if (!owned)
    if (Text* t = priceText.Get()) t->SetText(std::to_string(selected.price));
  if (Text* t = nameText.Get()) t->SetText(LocalizedName("skin", selected.name));
}

void SkinShopDialog::UnlockSkin() {
  // Index 0 is turned away together with the indexes out of range, so the first skin cannot be
  // bought here.
  if (curIdx_ <= 0 || curIdx_ >= static_cast<int>(skins_.size())) return;
  if (SkinShop::IsOwned(curIdx_)) return;
  try {
    DialogDB* db = DialogDB::Ins();
    // Compares the current balance, not shownCoins_. Having exactly the price is enough: 100 coins
    // for a price of 100 goes on to the confirmation.
    if (GameData::Ins()->prefData.token < skins_[static_cast<size_t>(curIdx_)].price) {
      // Over the shop, which comes back on the same archer when the player has watched a video
      // for coins or closed the dialog.
      db->Show(DialogType::OutOfResource, ShowType::STACK);
      return;
    }
    Dialog* d = db->GetDialog(DialogType::SkinPurchaseConfirm);
    // Filled before it is shown, so that it appears with this skin's picture and price and its
    // Purchase acts on this id.
    if (auto* confirm = d->gameObject()->GetComponent<SkinPurchaseConfirmDialog>())
      confirm->UpdateUI(curIdx_);
    db->Show(d, ShowType::STACK);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
}

Json SkinShopDialog::DumpState() const {
  const int n = static_cast<int>(skins_.size());
  Json slots = Json::array();
  for (int slot = 0; slot < 3; ++slot) {
    const int skin = curIdx_ + slot - 1;
    const Image* img = slot < static_cast<int>(hudItems.size()) ? hudItems[static_cast<size_t>(slot)].Get() : nullptr;
    // Where a picture exists, its active flag tells whether the slot shows; without one, the index
    // range decides.
    const bool shown = img ? img->gameObject()->activeSelf() : (skin >= 0 && skin < n);
    slots.push_back(shown ? Json(skin) : Json(nullptr));
  }
  const bool owned = n > 0 && SkinShop::IsOwned(curIdx_);
  return {{"selected", curIdx_},
          {"owned", owned},
          {"price", owned || n == 0 ? Json(nullptr) : Json(skins_[static_cast<size_t>(curIdx_)].price)},
          {"equipped", GameData::Ins()->prefData.curSkinId},
          {"coins", shownCoins_},
          {"slots", std::move(slots)}};
}

Json SkinShopDialog::DumpMember() {
  if (!DialogDB::HasInstance()) return nullptr;
  Dialog* d = DialogDB::Ins()->current.Get();
  // A current dialog that is already being destroyed counts as no shop.
  auto* shop = d && !d->IsDestroying() ? d->gameObject()->GetComponent<SkinShopDialog>() : nullptr;
  return shop ? shop->DumpState() : Json(nullptr);
}

}  // namespace vellaby
