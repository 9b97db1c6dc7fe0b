// The theme shop on its real template: stars unlock themes as the cards are drawn, the shop
// opens at the theme in play, the pages slide and wrap, and a card opens its level list.
#include "shop_fixture.h"

namespace vellaby::test {
namespace {

// Plays the theme shop with three themes of ten levels each, priced at 0, 30 and 60 stars by the
// fixture. Tests put stars into the level records before opening the shop, since drawing the cards
// is what counts them and unlocks themes. They then press the real buttons and compare the current
// page, the resting places of the pages and the saved record. Most waits go through Settle, while
// the timing tests use shorter runs to look in the middle of a change.
class ThemeShopDialogTest : public ShopTest {
 protected:
  /// Stars on unlocked levels: three on each level of theme 0 from the first, then the rest.
  void Earn(int stars) {
    // Earn(35) fills eleven levels with 3 stars and gives the last 2 to level 1 of theme 1, since
    // l = 11 splits into 11 / 10 and 11 % 10. The three themes hold 90 stars at most, so a larger
    // number would run past the last theme.
    for (int l = 0; stars > 0; ++l) {
      const int theme = l / kLevels;
      SetLevel(l % kLevels, theme, true, std::min(3, stars));
      stars -= 3;
    }
  }
  // The layout check is an EXPECT because gtest's ASSERT macros return without a value and cannot
  // be used in a function that returns a pointer.
  ThemeShopDialog* OpenLaidOut() {
    ThemeShopDialog* d = OpenShop();
    Settle();
    EXPECT_TRUE(d->IsLaidOut());
    return d;
  }
  static Vec2 PagePos(ThemeShopDialog* d, size_t i) {
    return d->Pages()[i]->gameObject()->GetComponent<RectTransform>()->anchoredPosition();
  }
  static Button* NextButton(ThemeShopDialog* d) { return FindIn<Button>(d, "Next"); }
  static Button* PrevButton(ThemeShopDialog* d) { return FindIn<Button>(d, "Previous"); }
  template <class T>
  static T* FindIn(ThemeShopDialog* d, const std::string& name) {
    // Passing true takes in inactive objects; the single-theme test needs that to reach its hidden
    // page buttons.
    for (T* c : d->gameObject()->GetComponentsInChildren<T>(true))
      if (c->gameObject()->name == name) return c;
    return nullptr;
  }
};

// 35 stars cover the prices 0 and 30 but not 60. Unlocking does not use stars up, as the counter
// still reads 35.
TEST_F(ThemeShopDialogTest, DrawingTheCardsUnlocksTheThemesTheStarsPayForAndSaves) {
  Earn(35);
  ThemeShopDialog* d = OpenLaidOut();
  EXPECT_EQ(d->starCountingText->text(), "35");
  auto saved = ReadSaveText(Prefs::gameData());
  ASSERT_TRUE(saved);
  const bool expectUnlocked[] = {true, true, false};
  for (int t = 0; t < 3; ++t) {
    SCOPED_TRACE("theme " + std::to_string(t));
    EXPECT_EQ(GameData::GetItemPref(saved->themeData, ThemeShop::ThemeId(t))->unlocked, expectUnlocked[t]);
    EXPECT_EQ(Shown(Card(d, static_cast<size_t>(t))->lockOverlay.Get()), !expectUnlocked[t]);
  }
  ThemeItemUI* locked = Card(d, 2);
  EXPECT_EQ(locked->priceText->text(), "60");
  locked->btn->onClick.Invoke();
  Settle();
  EXPECT_EQ(Current<ThemeShopDialog>(), d) << "a locked card opens nothing";
  EXPECT_EQ(data->prefData.curThemId, 0);
}

// 3 + 2 + 1 = 6 across two themes; the 3 stars on the locked level are left out.
TEST_F(ThemeShopDialogTest, TheStarCounterAddsTheStarsOfEveryUnlockedLevel) {
  SetLevel(0, 0, true, 3);
  SetLevel(4, 0, true, 2);
  SetLevel(0, 2, true, 1);
  SetLevel(5, 1, false, 3);  // locked: counts nothing
  ThemeShopDialog* d = OpenLaidOut();
  EXPECT_EQ(d->starCountingText->text(), "6");
}

TEST_F(ThemeShopDialogTest, TheShopTurnsToTheThemeInPlayAfterATenthOfASecond) {
  Earn(90);
  data->prefData.curThemId = 2;
  ThemeShopDialog* d = OpenShop();
  // The checks fall on both sides of the 0.1 s delay: page 0 at 0.05 s, page 2 at 0.15 s.
  RunFor(0.05);
  EXPECT_EQ(d->CurPage(), 0);
  RunFor(0.1);
  EXPECT_EQ(d->CurPage(), 2);
  Settle();
  EXPECT_EQ(PagePos(d, 2), Vec2(0, 0));
  // Pages 0 and 1 both rest on the previous side, although page 1 was never the current one.
  EXPECT_EQ(PagePos(d, 0), d->PrevPagePosition());
  EXPECT_EQ(PagePos(d, 1), d->PrevPagePosition());
}

TEST_F(ThemeShopDialogTest, ThePageButtonsWrapRound) {
  struct Case {
    int from;
    bool next;
    int to;
  };
  for (Case c : {Case{2, true, 0}, Case{0, false, 2}, Case{0, true, 1}, Case{1, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
    ThemeShopDialog* d = OpenLaidOut();
    d->SetPage(c.from);
    (c.next ? NextButton(d) : PrevButton(d))->onClick.Invoke();
    EXPECT_EQ(d->CurPage(), c.to);
    Settle();
    EXPECT_FALSE(d->IsSliding());
    EXPECT_EQ(PagePos(d, static_cast<size_t>(c.to)), Vec2(0, 0));
    // The side follows the button, not the index: Next from page 2 to page 0 still leaves page 2
    // on the previous side.
    EXPECT_EQ(PagePos(d, static_cast<size_t>(c.from)), c.next ? d->PrevPagePosition() : d->NextPagePosition());
    // Each round closes its shop and waits for it to go, so that the next one opens with no other
    // dialog active.
    d->Close();
    Settle();
  }
}

// Four presses move the shop by one page only. The second comes in the same frame as the first, so
// the block must begin with the press and not with the movement.
TEST_F(ThemeShopDialogTest, APageButtonDoesNothingWhileThePagesSlide) {
  ThemeShopDialog* d = OpenLaidOut();
  NextButton(d)->onClick.Invoke();
  NextButton(d)->onClick.Invoke();  // before the slide has begun
  RunFor(0.05);
  ASSERT_TRUE(d->IsSliding());
  NextButton(d)->onClick.Invoke();
  PrevButton(d)->onClick.Invoke();
  Settle();
  EXPECT_EQ(d->CurPage(), 1);
  EXPECT_EQ(PagePos(d, 1), Vec2(0, 0));
}

TEST_F(ThemeShopDialogTest, ASingleThemeHasNoPageButtons) {
  // The themes are replaced before the shop opens, because its cards are made from the catalogue
  // at that time.
  SetThemes({0});
  ThemeShopDialog* d = OpenLaidOut();
  EXPECT_FALSE(NextButton(d)->gameObject()->activeSelf());
  EXPECT_FALSE(PrevButton(d)->gameObject()->activeSelf());
  EXPECT_TRUE(FindIn<Button>(d, "Close")->gameObject()->activeSelf());
}

// 30 stars are exactly the price of theme 1, which makes its card open.
TEST_F(ThemeShopDialogTest, AnOpenCardMakesItsThemeCurrentAndTheShopSlidesOnAfterTheList) {
  Earn(30);
  ThemeShopDialog* d = OpenLaidOut();
  Card(d, 1)->btn->onClick.Invoke();
  EXPECT_EQ(data->prefData.curThemId, 1);
  // Searching the saved text before any frame runs shows that the press itself saves the choice.
  EXPECT_NE(Prefs::gameData().find("\"curThemId\": 1"), std::string::npos) << "saved";
  Settle();
  auto* list = Current<LevelListDialog>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->nameText->text(), "Theme 1");
  // Back returns to the same shop object, which was hidden beneath the list and not destroyed.
  SendMessage(list->gameObject(), "Back");
  Settle();
  ASSERT_EQ(Current<ThemeShopDialog>(), d);
  // Hidden under the list, the shop's page watch stopped; back in view it runs again.
  NextButton(d)->onClick.Invoke();
  Settle();
  EXPECT_FALSE(d->IsSliding());
  EXPECT_EQ(PagePos(d, static_cast<size_t>(d->CurPage())), Vec2(0, 0));
}

// The Close comes before the shop has finished appearing. It must not stop the page handling on
// its way out, so a Next press afterwards still has to bring page 1 to the centre.
TEST_F(ThemeShopDialogTest, AnIgnoredCloseLeavesThePagesWorking) {
  ThemeShopDialog* d = OpenShop();
  d->Close();  // still animating in: ignored
  Settle();
  ASSERT_EQ(Current<ThemeShopDialog>(), d);
  NextButton(d)->onClick.Invoke();
  Settle();
  EXPECT_FALSE(d->IsSliding());
  EXPECT_EQ(PagePos(d, 1), Vec2(0, 0));
}

}  // namespace
}  // namespace vellaby::test
