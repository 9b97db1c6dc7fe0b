/*
 * Draws one level button from the saved entry for its index in the current theme. UpdateUI sets
 * the number, stars, lock and background, and gives the button its action only when the level is
 * unlocked.
 */
#include "screens/level_item_ui.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "progress/game_data.h"
#include "progress/theme_shop.h"

namespace vellaby {
namespace {

void SetShown(Component* c, bool shown) {
  if (c) c->gameObject()->SetActive(shown);
}

}  // namespace

void LevelItemUI::Describe(Fields& f) {
  f("btn", btn);
  f("hudImage", hudImage);
  f("lockIcon", lockIcon);
  f("starImgs", starImgs);
  f("countingText", countingText);
  f("activeStarSp", activeStarSp);
  // The content key differs from the member name, so renaming either must keep this pairing.
  f("deactiveStarSp", inactiveStarSp);
  f("lockedSp", lockedSp);
  f("unlockedSp", unlockedSp);
}

void LevelItemUI::UpdateUI(int idx, std::function<void()> btnAction) {
  GameData* data = GameData::Ins();
  const LevelPref* entry = data->GetLevelPref(ThemeShop::LevelId(idx, data->prefData.curThemId));
  // Without a saved entry the item keeps its look, and drawn_ is not set.
  if (!entry) return;
  drawn_ = true;
  // Indexes start at 0 and shown numbers at 1, so index 4 reads 5.
  number_ = idx + 1;
  SetShown(countingText.Get(), true);
  if (Text* t = countingText.Get()) t->SetText(std::to_string(idx + 1));
  if (entry->unlocked == 0) {
    locked_ = true;
    shownStars_ = 0;
    for (const Ref<Image>& s : starImgs)
      if (s && inactiveStarSp) s->sprite = inactiveStarSp;
    SetShown(lockIcon.Get(), true);
    if (Image* h = hudImage.Get(); h && lockedSp) h->sprite = lockedSp;
    SetShown(countingText.Get(), false);
  } else if (entry->unlocked == 1) {
    locked_ = false;
    SetShown(countingText.Get(), true);
    // Keeps the loop inside starImgs: 5 saved stars with 3 images light 3.
    shownStars_ = std::clamp(entry->stars, 0, static_cast<int>(starImgs.size()));
    for (int i = 0; i < shownStars_; ++i)
      if (const Ref<Image>& s = starImgs[static_cast<size_t>(i)]; s && activeStarSp) s->sprite = activeStarSp;
    SetShown(lockIcon.Get(), false);
    if (Image* h = hudImage.Get(); h && unlockedSp) h->sprite = unlockedSp;
    if (Button* b = btn.Get()) {
      // Replaces the action of an earlier draw, so one click runs one action.
      b->onClick.RemoveAllListeners();
      b->onClick.AddListener(std::move(btnAction));
    }
  }
}

}  // namespace vellaby
