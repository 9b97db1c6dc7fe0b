/*
 * Fills the grid with one button per level of the theme in play and turns a press into a scene
 * load in two steps: Pick notes the level and closes the list, then OnDialogCompleteClosed loads
 * the scene. PrepareAhead can copy the buttons before the show, and UpdateUI takes that batch over
 * when it still fits or destroys it and copies the template afresh. Show refreshes thems_ before
 * anything is drawn, since UpdateUI, ShowBoard and DumpState read that copy of the catalogue,
 * while PrepareAhead asks the shop itself.
 */
#include "screens/level_list_dialog.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "progress/game_constants.h"
#include "progress/game_data.h"
#include "screens/board_panel.h"
#include "screens/dialog_db.h"
#include "screens/level_item_ui.h"
#include "screens/localize.h"
#include "screens/scene_utils.h"

namespace vellaby {

LevelListDialog::LevelListDialog() {
  Listen("Back", &LevelListDialog::Back);
  Listen("Board", &LevelListDialog::ShowBoard);
}

void LevelListDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("bg", bg);
  f("nameText", nameText);
  f("starCountingText", starCountingText);
  f("gridRoot", gridRoot);
  f("itemUIs", itemUIs);
  f("bgColors", bgColors);
  f("useScreenFader", useScreenFader);
  f("board", board);
}

void LevelListDialog::Show() {
  Dialog::Show();
  // Must come before UpdateUI, which leaves the grid empty when thems_ is.
  thems_ = ThemeShop::Ins()->items;
  if (BoardPanel* b = board.Get()) b->Close();
  UpdateUI();
}

void LevelListDialog::ShowBoard() {
  BoardPanel* b = board.Get();
  const int theme = GameData::Ins()->prefData.curThemId;
  if (!b || theme < 0 || theme >= static_cast<int>(thems_.size())) return;
  const int levels = thems_[static_cast<size_t>(theme)].maxLevel;
  // Ends as the highest unlocked index, gaps included: with levels 0, 1 and 3 unlocked it is 3.
  // With no unlocked entry it stays 0, the first level.
  int newest = 0;
  for (int idx = 0; idx < levels; ++idx)
    if (const LevelPref* p = GameData::Ins()->GetLevelPref(ThemeShop::LevelId(idx, theme)); p && p->unlocked)
      newest = idx;
  b->OpenFor(theme, newest, levels);
}

bool LevelListDialog::PrepareAhead() {
  GameData* data = GameData::Find();
  ThemeShop* shop = ThemeShop::Find();
  // A batch still waiting in spares_ blocks a second one, which would put a double set of buttons
  // under gridRoot.
  if (!data || !shop || !gridRoot || !spares_.empty()) return false;
  const int theme = data->prefData.curThemId;
  if (theme < 0 || theme >= static_cast<int>(shop->items.size()) ||
      static_cast<size_t>(theme) >= itemUIs.size())
    return false;
  LevelItemUI* tpl = itemUIs[static_cast<size_t>(theme)].Get();
  if (!tpl) return false;
  // A copy that fails is left out, so the batch comes up short and UpdateUI's size test turns it
  // down.
  for (int idx = 0; idx < shop->items[static_cast<size_t>(theme)].maxLevel; ++idx)
    if (LevelItemUI* b = Instantiate(tpl, gridRoot->gameObject())) spares_.emplace_back(b);
  spareTheme_ = theme;
  return false;
}

void LevelListDialog::UpdateUI() {
  // The buttons made ahead serve when they are for the theme in play, all of them still there.
  const int shownTheme = GameData::Ins()->prefData.curThemId;
  // The batch must match in theme and in size: for a theme of 20 levels, 19 spares are refused and
  // the grid is built anew. The range test comes before thems_ is indexed.
  bool spares = spareTheme_ >= 0 && spareTheme_ == shownTheme &&
                shownTheme < static_cast<int>(thems_.size()) &&
                spares_.size() == static_cast<size_t>(thems_[static_cast<size_t>(shownTheme)].maxLevel);
  for (const Ref<LevelItemUI>& b : spares_) spares = spares && b && !b->IsDestroying();
  if (RectTransform* root = gridRoot.Get()) {
    // Out of the layout at once: the destroyed buttons stay until the end of the frame.
    for (GameObject* child : std::vector<GameObject*>(root->gameObject()->children())) {
      // Runs just when `spares` holds, and the loop above has then found each Ref alive, so
      // b->gameObject() needs no test here.
      if (spares && std::any_of(spares_.begin(), spares_.end(), [child](const Ref<LevelItemUI>& b) {
            return b->gameObject() == child;
          }))
        continue;
      child->SetActive(false);
      Destroy(child);
    }
  }
  std::vector<Ref<LevelItemUI>> made = spares ? spares_ : std::vector<Ref<LevelItemUI>>{};
  // A batch serves one rebuild. It is dropped before the early returns below, so PrepareAhead can
  // fill spares_ again whatever happens next.
  spares_.clear();
  spareTheme_ = -1;
  buttons_.clear();
  if (thems_.empty() || !gridRoot || itemUIs.empty()) return;
  GameData* data = GameData::Ins();
  const int theme = data->prefData.curThemId;
  if (theme < 0 || theme >= static_cast<int>(thems_.size())) {
    Log::Error("LevelListDialog: the theme in play, {}, is not in the catalogue of {}", theme,
               thems_.size());
    return;
  }
  const ThemeShopItem& item = thems_[static_cast<size_t>(theme)];
  if (Text* t = nameText.Get()) t->SetText(Localized("theme_" + item.name, item.name));
  themeStars_ = data->TotalStarts(theme, item.maxLevel, item.maxLevel);
  // Each level counts for three stars: 17 stars in a theme of 20 levels reads "17 / 60".
  if (Text* t = starCountingText.Get())
    t->SetText(std::to_string(themeStars_) + " / " + std::to_string(item.maxLevel * 3));

  LevelItemUI* tpl =
      static_cast<size_t>(theme) < itemUIs.size() ? itemUIs[static_cast<size_t>(theme)].Get() : nullptr;
  // A theme without a template gets no buttons, yet its name, stars and background are still set.
  if (tpl) {
    for (int idx = 0; idx < item.maxLevel; ++idx) {
      // `made` is either empty or exactly maxLevel long, so the buttons are all reused or all
      // copied, never mixed.
      LevelItemUI* button = static_cast<size_t>(idx) < made.size() ? made[static_cast<size_t>(idx)].Get()
                                                                   : Instantiate(tpl, gridRoot->gameObject());
      if (!button) continue;
      // Buttons made ahead are waiting inactive; place, scale and rotation are reset too, whatever
      // the copy brought along.
      button->gameObject()->SetActive(true);
      button->transform().SetLocalPosition({0, 0, 0});
      button->transform().SetLocalScale({1, 1, 1});
      button->transform().SetLocalEulerAngles({0, 0, 0});
      buttons_.emplace_back(button);
      // The action outlives this call inside the button, so it holds a Ref and tests it: a press
      // after the dialog is gone does nothing.
      Ref<LevelListDialog> self(this);
      button->UpdateUI(idx, [self, idx] {
        if (self) self->Pick(idx);
      });
    }
  }
  if (!bgColors.empty())
    if (Image* b = bg.Get())
      b->SetColor(bgColors[std::min(static_cast<size_t>(theme), bgColors.size() - 1)]);
}

// Themes lie in equal blocks of scenes from GAME_PLAY_SCENE on, each as long as the current
// theme's maxLevel. With 20 levels, level index 4 of theme 2 is 4 + 20 * 2 = 44 scenes past it.
// Without a current theme the block length counts as 0.
int LevelListDialog::LevelSceneOf(int idx) const {
  const ThemeShopItem* item = ThemeShop::Ins()->CurrentTheme();
  return idx + (item ? item->maxLevel : 0) * GameData::Ins()->prefData.curThemId +
         GameConstants::GAME_PLAY_SCENE;
}

void LevelListDialog::Pick(int idx) {
  if (!IsShowing()) return;
  // The catalogue may list more levels than this build has scenes for; such a level stays here
  // rather than closing the list onto nothing.
  if (const int scene = LevelSceneOf(idx); scene >= Engine::Current().scenes().sceneCountInBuildSettings()) {
    Log::Warning("level {} of theme {} (scene {}) is not in this build yet", idx + 1,
                 GameData::Ins()->prefData.curThemId, scene);
    return;
  }
  // Both are set before Close, because OnDialogCompleteClosed reads them to tell a pick from a
  // plain Back.
  levelClicked_ = true;
  curLevel_ = idx;
  Close();
}

void LevelListDialog::OnDialogCompleteClosed() {
  if (levelClicked_) {
    DialogDB* db = DialogDB::Ins();
    db->dialogs.clear();
    db->current.Reset();
    // The level is recorded before its scene is asked for.
    ThemeShop::Ins()->SetCurLevel(curLevel_);
    SceneUtils::LoadScene(LevelSceneOf(curLevel_), useScreenFader);
  }
  Dialog::OnDialogCompleteClosed();
}

Json LevelListDialog::DumpState() const {
  Json buttons = Json::array();
  for (const Ref<LevelItemUI>& b : buttons_) {
    // A missing or undrawn button becomes null instead of being skipped, so later entries keep
    // their place in the list.
    if (!b || !b->drawn_) {
      buttons.push_back(nullptr);
      continue;
    }
    buttons.push_back({{"number", b->number_}, {"stars", b->shownStars_}, {"locked", b->locked_}});
  }
  const int theme = GameData::Ins()->prefData.curThemId;
  Json out = {{"theme", theme}, {"stars", themeStars_}, {"buttons", std::move(buttons)}};
  // "name" is left out when the theme has no entry in thems_, as before the first Show.
  if (theme >= 0 && theme < static_cast<int>(thems_.size()))
    out["name"] = thems_[static_cast<size_t>(theme)].name;
  out["board"] = BoardPanel::DumpState(board.Get());
  return out;
}

}  // namespace vellaby
