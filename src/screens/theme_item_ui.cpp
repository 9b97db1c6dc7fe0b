/*
 * Fills one theme's shop tile from the shop item and the player's saved entry for it. With either
 * missing, UpdateUI leaves the tile as it was. Otherwise it draws the pictures and name, then sets
 * the lock, price or button by the saved state.
 */
#include "screens/theme_item_ui.h"

#include "platform/core/content_error.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "progress/game_data.h"
#include "screens/localize.h"

namespace vellaby {

void ThemeItemUI::Describe(Fields& f) {
  f("hudImage", hudImage);
  f("flag", flag);
  f("lockOverlay", lockOverlay);
  f("priceText", priceText);
  f("btn", btn);
  f("nameText", nameText);
}

// An empty path or a failed load keeps the previous picture, and the rest of the tile is still
// drawn.
void ThemeItemUI::ShowSprite(Image* image, const std::string& path, int idx) {
  if (!image || path.empty()) return;
  try {
    image->sprite = Sprite::Load(path);
  } catch (const ContentError& e) {
    Log::Error("theme {}: {}", idx, e.what());
  }
}

void ThemeItemUI::UpdateUI(int idx, const ThemeShopItem* item, std::function<void()> btnAction) {
  GameData* data = GameData::Ins();
  const BaseItemPref* entry = GameData::GetItemPref(data->prefData.themeData, ThemeShop::ThemeId(idx));
  if (!item || !entry) return;
  ShowSprite(hudImage.Get(), item->themHud, idx);
  ShowSprite(flag.Get(), item->flag, idx);
  if (Text* t = nameText.Get()) t->SetText(Localized("theme_" + item->name, item->name));
  drawn_ = true;
  price_ = item->price;
  if (entry->unlocked == 0) {
    unlocked_ = false;
    if (lockOverlay) lockOverlay->gameObject()->SetActive(true);
    if (Text* t = priceText.Get()) t->SetText(std::to_string(item->price));
  } else if (entry->unlocked == 1) {
    unlocked_ = true;
    if (lockOverlay) lockOverlay->gameObject()->SetActive(false);
    if (Button* b = btn.Get()) {
      // UpdateUI can run again on the same tile; without this, a click would also run the actions
      // from earlier calls.
      b->onClick.RemoveAllListeners();
      b->onClick.AddListener(std::move(btnAction));
    }
  }
}

}  // namespace vellaby
