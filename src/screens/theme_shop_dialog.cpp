/*
 * Builds the shop's pages from the theme list and carries out a pick. Show settles the list and
 * whether a workshop card follows it before it draws the slider, because ItemHandle reads both to
 * tell what an index stands for. Drawing a theme card can write the save, since a price the stars
 * have reached unlocks the theme there.
 */
#include "screens/theme_shop_dialog.h"

#include "platform/core/content_error.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/timer.h"
#include "progress/game_data.h"
#include "screens/daily_card.h"
#include "screens/dialog_db.h"
#include "screens/editor_screen.h"
#include "screens/localize.h"
#include "screens/theme_item_ui.h"
#include "screens/workshop_levels.h"

namespace vellaby {

ThemeShopDialog::ThemeShopDialog() { Listen("BackBtn", &ThemeShopDialog::BackBtn); }

void ThemeShopDialog::Describe(Fields& f) {
  GridSliderDialog::Describe(f);
  f("starCountingText", starCountingText);
}

int ThemeShopDialog::TotalStars() {
  GameData* data = GameData::Ins();
  return data->TotalStarts(0, static_cast<int>(data->prefData.levelData.size()), 10);
}

void ThemeShopDialog::Show() {
  GridSliderDialog::Show();
  thems_ = ThemeShop::Ins()->items;
  // A game with a workshop (the app gave it a folder for the player's levels) shows its card
  // after the last theme.
  hasWorkshop_ = !WorkshopFolder::Of(Engine::Current()).dir.empty();
  // Five themes and a workshop make six cards, index 5 being the workshop's; without themes no
  // slider is drawn.
  if (!thems_.empty()) DrawSlider(static_cast<int>(thems_.size()) + (hasWorkshop_ ? 1 : 0), false);
  Ref<ThemeShopDialog> self(this);
  // The page is read when the timer fires, and the handle is tested first because the dialog may
  // be gone by then.
  Timer::Schedule(this, kTurnToCurrentDelay, [self] {
    if (self) self->SetPage(GameData::Ins()->prefData.curThemId);
  });
  shownStars_ = TotalStars();
  if (Text* t = starCountingText.Get()) t->SetText(std::to_string(shownStars_));
  // The day's level has a card of its own beside the themes.
  ShowDailyCard(gameObject());
}

void ThemeShopDialog::ItemHandle(GameObject* item, int index) {
  if (hasWorkshop_ && index == static_cast<int>(thems_.size())) {
    DrawWorkshopCard(item);
    return;
  }
  if (index < 0 || index >= static_cast<int>(thems_.size())) return;
  const ThemeShopItem& theme = thems_[static_cast<size_t>(index)];
  GameData* data = GameData::Ins();
  // Exactly the price is enough: 20 stars unlock a theme priced 20. UpdateUI must come after, as
  // it draws from the save entry.
  if (TotalStars() >= theme.price) {
    GameData::UpdateItemPref(data->prefData.themeData, ThemeShop::ThemeId(index), true);
    data->SaveData();
  }
  auto* card = item ? item->GetComponent<ThemeItemUI>() : nullptr;
  if (!card) return;
  // Only the index is captured, so the handler needs neither the dialog nor thems_. The pick is
  // saved before the level list opens and stays saved if that fails.
  card->UpdateUI(index, &theme, [index] {
    GameData* d = GameData::Ins();
    d->prefData.curThemId = index;
    d->SaveData();
    try {
      DialogDB::Ins()->Show(DialogType::LevelList, ShowType::STACK);
    } catch (const ContentError& e) {
      Log::Error("{}", e.what());
    }
  });
}

void ThemeShopDialog::DrawWorkshopCard(GameObject* item) {
  auto* card = item ? item->GetComponent<ThemeItemUI>() : nullptr;
  if (!card) return;
  // DumpState knows the workshop card by this name and leaves it out of the theme cards.
  item->name = "Workshop Card";
  if (Image* pic = card->hudImage.Get()) {
    try {
      pic->sprite = Sprite::Load("sprites/ui/theme_card_workshop.svg");
    } catch (const ContentError& e) {
      Log::Error("{}", e.what());
    }
  }
  if (Image* f = card->flag.Get()) f->gameObject()->SetActive(false);
  if (Image* lock = card->lockOverlay.Get()) lock->gameObject()->SetActive(false);
  if (Text* t = card->nameText.Get()) t->SetText(Localized("workshop_title", "Workshop"));
  if (Button* b = card->btn.Get()) {
    // Redrawing the card must not stack handlers, or one press would open the workshop several
    // times.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([] { OpenWorkshop(Engine::Current()); });
  }
}

Json ThemeShopDialog::DumpState() const {
  Json cards = Json::array();
  for (const Ref<GameObject>& item : Items()) {
    if (item && item->name == "Workshop Card") continue;  // not a theme: "workshop" says it shows
    const ThemeItemUI* card = item ? item->GetComponent<ThemeItemUI>() : nullptr;
    if (!card || !card->drawn_) {
      cards.push_back(nullptr);
      continue;
    }
    cards.push_back({{"unlocked", card->unlocked_}, {"price", card->price_}});
  }
  return {{"page", CurPage()}, {"stars", shownStars_}, {"cards", std::move(cards)}, {"workshop", hasWorkshop_}};
}

}  // namespace vellaby
