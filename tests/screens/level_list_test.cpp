// The level list on its real template: buttons as the save record says, picks that load the
// level's scene, back to the theme shop, and a grid rebuilt rather than doubled.
#include "shop_fixture.h"

namespace vellaby::test {
namespace {

using LevelListTest = ShopTest;

// SetLevel takes the level, the theme, whether it is open and its stars. The three records give 3
// + 2 + 0 = 5 stars, out of ten levels times three, hence "5 / 30". The seven levels without a
// call here must come out locked.
TEST_F(LevelListTest, ShowsTheThemesStarsAndTenButtonsWithTheirStarsAndLocks) {
  SetLevel(0, 0, true, 3);
  SetLevel(1, 0, true, 2);
  SetLevel(2, 0, true, 0);
  LevelListDialog* list = OpenList(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->nameText->text(), "Theme 0");
  EXPECT_EQ(list->starCountingText->text(), "5 / 30");
  EXPECT_EQ(list->bg->color(), list->bgColors[0]);

  auto buttons = Buttons(list);
  // An ASSERT, because the loop below indexes up to button 9.
  ASSERT_EQ(buttons.size(), 10u);
  const int earned[] = {3, 2, 0};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("button " + std::to_string(i + 1));
    LevelItemUI* b = buttons[static_cast<size_t>(i)];
    const bool open = i < 3;
    EXPECT_EQ(Shown(b->countingText.Get()), open) << "locked levels show no number";
    EXPECT_EQ(b->countingText->text(), std::to_string(i + 1));
    EXPECT_EQ(Shown(b->lockIcon.Get()), !open);
    EXPECT_EQ(b->hudImage->sprite, open ? b->unlockedSp : b->lockedSp);
    int active = 0;
    // A star is lit by swapping its sprite, so comparing with activeStarSp counts the lit ones.
    for (const auto& s : b->starImgs) active += s->sprite == b->activeStarSp;
    EXPECT_EQ(active, open ? earned[i] : 0);
  }
}

// Level 4 is never opened here. A locked button has no click listener at all, so the Invoke has
// nothing to call and the list stays up; ActiveScene() is -1 as long as no scene was loaded.
TEST_F(LevelListTest, ALockedButtonDoesNothing) {
  LevelListDialog* list = OpenList(0);
  LevelItemUI* locked = Buttons(list)[4];
  EXPECT_EQ(locked->btn->onClick.listenerCount(), 0u);
  locked->btn->onClick.Invoke();
  Settle();
  EXPECT_EQ(Current<LevelListDialog>(), list);
  EXPECT_TRUE(list->IsShowing());
  EXPECT_EQ(ActiveScene(), -1);
}

TEST_F(LevelListTest, PickingALevelEmptiesTheStackAndLoadsItsScene) {
  struct Case {
    int theme, level, scene;
  };
  // The scene is theme * 10 + level + 3: level 3 of theme 1 gives 10 + 3 + 3 = 16, and the other
  // two cases are the first and the last level, 3 and 32.
  for (Case c : {Case{1, 3, 16}, Case{0, 0, 3}, Case{2, 9, 32}}) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " of theme " + std::to_string(c.theme));
    SetLevel(c.level, c.theme, true, 0);
    LevelListDialog* list = OpenList(c.theme);
    Buttons(list)[static_cast<size_t>(c.level)]->btn->onClick.Invoke();
    // The flag is set within the click itself; the scene and the emptied stack are checked only
    // after Settle has let the list close.
    EXPECT_TRUE(list->levelClicked_);
    Settle();
    EXPECT_EQ(ActiveScene(), c.scene);
    EXPECT_EQ(shop->CurLevel(), c.level);
    EXPECT_TRUE(db->dialogs.empty());
    EXPECT_FALSE(db->current);
  }
}

// The list is reached through a shop card here, so the shop is under it on the stack. Comparing
// pointers at the end shows that the same shop dialog returns, not a new one.
TEST_F(LevelListTest, BackBringsTheThemeShopBackAndLoadsNothing) {
  ThemeShopDialog* shopDialog = OpenShop();
  Settle();
  Card(shopDialog, 0)->btn->onClick.Invoke();
  Settle();
  auto* list = Current<LevelListDialog>();
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(shopDialog->gameObject()->activeSelf()) << "the shop waits under the list";
  SendMessage(list->gameObject(), "Back");
  Settle();
  EXPECT_EQ(Current<ThemeShopDialog>(), shopDialog);
  EXPECT_TRUE(shopDialog->IsShowing());
  EXPECT_EQ(ActiveScene(), -1);
}

// OpenList has already filled the grid once, so a second Show that only added buttons would leave
// 20 children.
TEST_F(LevelListTest, ShowingTheListAgainRebuildsTheGridInsteadOfAddingToIt) {
  LevelListDialog* list = OpenList(0);
  list->Show();
  Frame();
  EXPECT_EQ(list->gridRoot->gameObject()->children().size(), 10u);
  EXPECT_EQ(list->DumpState()["buttons"].size(), 10u);
}

TEST_F(LevelListTest, ALevelWithoutASaveEntryKeepsTheTemplatesLook) {
  auto& levels = data->prefData.levelData;
  // Erased before the list opens, so the button finds no record to draw from: drawn_ stays false,
  // and its look is compared with the template's own instead of fixed values.
  std::erase_if(levels, [](const LevelPref& e) { return e.id == "0_0"; });
  LevelListDialog* list = OpenList(0);
  LevelItemUI* b = Buttons(list)[0];
  const LevelItemUI* tpl = list->itemUIs[0].Get();
  EXPECT_FALSE(b->drawn_);
  EXPECT_EQ(b->countingText->text(), tpl->countingText->text());
  EXPECT_EQ(Shown(b->lockIcon.Get()), Shown(tpl->lockIcon.Get()));
  EXPECT_EQ(b->btn->onClick.listenerCount(), 0u);
}

TEST_F(LevelListTest, APickWhileTheListAnimatesInIsDroppedNotKeptForTheBackButton) {
  data->prefData.curThemId = 0;
  // Shown directly and without a Settle, so the click below arrives during the in-animation. Had
  // levelClicked_ been set then, the later Back would close the list and load the level.
  db->Show(DialogType::LevelList, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  auto* list = Current<LevelListDialog>();
  Buttons(list)[0]->btn->onClick.Invoke();  // its close would be ignored now
  EXPECT_FALSE(list->levelClicked_);
  Settle();
  SendMessage(list->gameObject(), "Back");
  Settle();
  EXPECT_EQ(ActiveScene(), -1) << "backing out loads nothing";
}

TEST_F(LevelListTest, ALevelThisBuildHasNoSceneForStaysInTheList) {
  // Four scenes have the indices 0 to 3. Level 1 of theme 0 needs 0 * 10 + 1 + 3 = 4, the first
  // index past the end, so the pick must leave one warning and the list open.
  engine.scenes().LoadBuildList(WriteTemp("short.json", R"({"scenes": ["a", "b", "c", "d"]})"));
  SetLevel(1, 0, true, 0);
  LevelListDialog* list = OpenList(0);
  Buttons(list)[1]->btn->onClick.Invoke();
  Settle();
  EXPECT_EQ(Current<LevelListDialog>(), list);
  EXPECT_TRUE(list->IsShowing());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace vellaby::test
