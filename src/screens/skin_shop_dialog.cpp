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
  m_skins = SkinShop::Ins()->skins;
  GameData* data = GameData::Ins();
  m_shownCoins = data->prefData.token;
  if (Text* t = coinCountingText.Get()) t->SetText(std::to_string(m_shownCoins));
  const int n = static_cast<int>(m_skins.size());
  if (!m_shown || m_curIdx >= n) {
    m_curIdx = n > 0 ? std::clamp(data->prefData.curSkinId, 0, n - 1) : 0;
    m_idxTracking = m_curIdx;
    m_stepTracking = 0;
  }
  m_shown = true;
  Draw();
}

void SkinShopDialog::Next() { Move(1); }
void SkinShopDialog::Prev() { Move(-1); }

void SkinShopDialog::Move(int step) {
  const int n = static_cast<int>(m_skins.size());
  if (n == 0) return;
  m_stepTracking = step;
  m_idxTracking = m_curIdx;
  m_curIdx = std::clamp(m_curIdx + step, 0, n - 1);
  Draw();
  if (SkinShop::IsOwned(m_curIdx)) {
    GameData* data = GameData::Ins();
    data->prefData.curSkinId = m_curIdx;
    data->SaveData();
  }
}

void SkinShopDialog::Draw() {
  const int n = static_cast<int>(m_skins.size());
  m_endOfPrev = m_curIdx <= 0;
  m_endOfNext = m_curIdx >= n - 1;
  for (int slot = 0; slot < 3 && slot < static_cast<int>(hudItems.size()); ++slot) {
    Image* img = hudItems[static_cast<size_t>(slot)].Get();
    if (!img) continue;
    const int skin = m_curIdx + slot - 1;
    const bool hidden = (slot == 0 && m_endOfPrev) || (slot == 2 && m_endOfNext) || skin < 0 ||
                        skin >= n;
    img->gameObject()->SetActive(!hidden);
    if (hidden) continue;
    // A skin without an entry keeps the slot's previous picture.
    const BaseItemPref* e =
        GameData::GetItemPref(GameData::Ins()->prefData.skinData, SkinShop::SkinId(skin));
    if (!e) continue;
    const SkinItem& item = m_skins[static_cast<size_t>(skin)];
    img->sprite = e->unlocked == 1 ? item.unlockedHud : item.lockedHud;
  }
  if (n == 0) return;
  const SkinItem& selected = m_skins[static_cast<size_t>(m_curIdx)];
  const bool owned = SkinShop::IsOwned(m_curIdx);
  if (GameObject* p = priceArea.Get()) p->SetActive(!owned);
  if (GameObject* o = OwnedText.Get()) o->SetActive(owned);
  if (!owned)
    if (Text* t = priceText.Get()) t->SetText(std::to_string(selected.price));
  if (Text* t = nameText.Get()) t->SetText(LocalizedName("skin", selected.name));
}

void SkinShopDialog::UnlockSkin() {
  if (m_curIdx <= 0 || m_curIdx >= static_cast<int>(m_skins.size())) return;
  if (SkinShop::IsOwned(m_curIdx)) return;
  try {
    DialogDB* db = DialogDB::Ins();
    if (GameData::Ins()->prefData.token < m_skins[static_cast<size_t>(m_curIdx)].price) {
      // Over the shop, which comes back on the same archer when the player has watched a video
      // for coins or closed the dialog.
      db->Show(DialogType::OutOfResource, ShowType::STACK);
      return;
    }
    Dialog* d = db->GetDialog(DialogType::SkinPurchaseConfirm);
    if (auto* confirm = d->gameObject()->GetComponent<SkinPurchaseConfirmDialog>())
      confirm->UpdateUI(m_curIdx);
    db->Show(d, ShowType::STACK);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
}

Json SkinShopDialog::DumpState() const {
  const int n = static_cast<int>(m_skins.size());
  Json slots = Json::array();
  for (int slot = 0; slot < 3; ++slot) {
    const int skin = m_curIdx + slot - 1;
    const Image* img = slot < static_cast<int>(hudItems.size()) ? hudItems[static_cast<size_t>(slot)].Get() : nullptr;
    const bool shown = img ? img->gameObject()->activeSelf() : (skin >= 0 && skin < n);
    slots.push_back(shown ? Json(skin) : Json(nullptr));
  }
  const bool owned = n > 0 && SkinShop::IsOwned(m_curIdx);
  return {{"selected", m_curIdx},
          {"owned", owned},
          {"price", owned || n == 0 ? Json(nullptr) : Json(m_skins[static_cast<size_t>(m_curIdx)].price)},
          {"equipped", GameData::Ins()->prefData.curSkinId},
          {"coins", m_shownCoins},
          {"slots", std::move(slots)}};
}

Json SkinShopDialog::DumpMember() {
  if (!DialogDB::HasInstance()) return nullptr;
  Dialog* d = DialogDB::Ins()->current.Get();
  auto* shop = d && !d->IsDestroying() ? d->gameObject()->GetComponent<SkinShopDialog>() : nullptr;
  return shop ? shop->DumpState() : Json(nullptr);
}

}  // namespace vellaby
