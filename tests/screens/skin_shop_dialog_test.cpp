// The skin shop on its real templates: the carousel at both ends, browsing onto owned and unowned
// skins, buying with too few and just enough coins, and the unlocked dialog closing itself.
#include <gtest/gtest.h>

#include "economy_fixture.h"
#include "screens/skin_purchase_confirm_dialog.h"
#include "screens/skin_shop_dialog.h"
#include "screens/skin_unlocked_dialog.h"

namespace vellaby::test {
namespace {

// Plays the skin shop from the player's side: a test sets owned skins, coins and the equipped skin
// in the record, opens the shop through the dialog manager, then calls the handlers for browsing
// and buying. Results are read from the dialog's fields, its dumped slots, the saved record and
// the type of the current dialog. There are four skins, 0 to 3, and the first counts as owned
// without being granted. Ownership and coins are set before the shop opens, and Settle lets
// animations finish before the current dialog is read.
class SkinShopDialogTest : public EconomyTest {
 protected:
  // Writes ownership straight into the record, so no coins are taken and no dialog is involved.
  void Own(int skin) { GameData::UpdateItemPref(data->prefData.skinData, SkinShop::SkinId(skin), true); }
  SkinShopDialog* Open(int equipped) {
    // Set before Show, because the carousel opens on the equipped skin.
    data->prefData.curSkinId = equipped;
    db->Show(DialogType::SkinShop, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
    Settle();
    return Current<SkinShopDialog>();
  }
  static Json Slots(const SkinShopDialog* d) { return d->DumpState()["slots"]; }
  // A missing object counts as hidden, so a false result does not prove that the field is set.
  static bool Shown(const GameObject* o) { return o && o->activeSelf(); }
};

// The slots text is JSON for the left, middle and right slots, with null for a hidden one.
struct CarouselCase {
  const char* name;
  int equipped;
  int presses;  // + Next, - Prev
  int selected;
  const char* slots;
  bool owned;
};

class SkinCarousel : public SkinShopDialogTest, public ::testing::WithParamInterface<CarouselCase> {};

TEST_P(SkinCarousel, ShowsTheNeighboursAndHidesTheSlotPastAnEnd) {
  const CarouselCase& c = GetParam();
  // Owning the last skin as well as the first leaves 1 and 2 unowned, so the cases cover both
  // states.
  Own(3);
  SkinShopDialog* d = Open(c.equipped);
  ASSERT_NE(d, nullptr);
  // The sign picks the direction and the size the number of presses: 3 equipped with -1 is one
  // Prev, which selects 2 and shows 1, 2 and 3.
  for (int i = 0; i < std::abs(c.presses); ++i) c.presses > 0 ? d->Next() : d->Prev();
  EXPECT_EQ(d->curIdx_, c.selected);
  EXPECT_EQ(Slots(d), Json::parse(c.slots));
  EXPECT_EQ(Shown(d->OwnedText.Get()), c.owned);
  EXPECT_EQ(Shown(d->priceArea.Get()), !c.owned);
  EXPECT_EQ(d->endOfPrev_, c.selected == 0);
  EXPECT_EQ(d->endOfNext_, c.selected == 3);
  // The middle slot shows the selected skin's picture for its state.
  const SkinItem& skin = skins->skins[static_cast<size_t>(c.selected)];
  EXPECT_EQ(d->hudItems[1]->sprite, c.owned ? skin.unlockedHud : skin.lockedHud);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinCarousel,
    ::testing::Values(CarouselCase{"FirstSkinEquipped", 0, 0, 0, "[null, 0, 1]", true},
                      CarouselCase{"PrevAtTheFirstKeepsIt", 0, -2, 0, "[null, 0, 1]", true},
                      CarouselCase{"LastSkinEquipped", 3, 0, 3, "[2, 3, null]", true},
                      CarouselCase{"NextAtTheLastKeepsIt", 3, 2, 3, "[2, 3, null]", true},
                      CarouselCase{"AwayFromTheEndShowsBothAgain", 3, -1, 2, "[1, 2, 3]", false},
                      CarouselCase{"NotOwnedInTheMiddle", 0, 1, 1, "[0, 1, 2]", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SkinShopDialogTest, BrowsingOntoAnOwnedSkinEquipsAndSavesAndOntoAnotherShowsItsPrice) {
  Own(2);
  SkinShopDialog* d = Open(0);
  d->Next();
  EXPECT_EQ(d->priceText->text(), "250");
  EXPECT_EQ(data->prefData.curSkinId, 0) << "a skin not owned is not equipped";
  // The second press lands on skin 2, which is owned, so browsing alone equips it and writes the
  // save.
  d->Next();
  EXPECT_EQ(data->prefData.curSkinId, 2);
  auto saved = Saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->curSkinId, 2);
  EXPECT_TRUE(Shown(d->OwnedText.Get()));
}

// The opens name is the dialog expected after asking to buy, and it also picks which half of the
// test runs.
struct BuyCase {
  const char* name;
  int coins;
  const char* opens;
};

class SkinBuy : public SkinShopDialogTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(SkinBuy, AskingToBuyTheFiveHundredCoinSkin) {
  const BuyCase& c = GetParam();
  data->prefData.token = c.coins;
  SkinShopDialog* d = Open(0);
  // Two steps from skin 0 reach skin 2, the one priced at 500.
  d->Next();
  d->Next();
  d->UnlockSkin();
  Settle();
  EXPECT_EQ(CurrentType(), c.opens);
  if (std::string(c.opens) == "OutOfResource") {
    EXPECT_EQ(db->dialogs.size(), 2u) << "the out-of-coins dialog goes over the shop";
    EXPECT_FALSE(d->gameObject()->activeSelf());
    EXPECT_EQ(engine.clock().timeScale(), 0) << "and pauses the game";
    // The time scale must be back to 1 as soon as Close returns; the shop is looked for only once
    // the animations have run.
    db->current->Close();
    EXPECT_EQ(engine.clock().timeScale(), 1);
    Settle();
    EXPECT_EQ(CurrentType(), "SkinShop") << "closing it brings the shop back";
    EXPECT_EQ(d->curIdx_, 2) << "on the archer the player was about to buy";
    return;
  }
  EXPECT_FALSE(d->gameObject()->activeSelf()) << "the shop hides beneath the confirmation";
  auto* confirm = Current<SkinPurchaseConfirmDialog>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->priceText->text(), "500");
  // No frame runs before the checks that follow, so payment, ownership, equipping, saving and the
  // next dialog all have to happen inside this call.
  confirm->Purchase();
  EXPECT_EQ(data->prefData.token, c.coins - 500);
  EXPECT_TRUE(SkinShop::IsOwned(2));
  EXPECT_EQ(data->prefData.curSkinId, 2);
  auto saved = Saved();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->token, c.coins - 500);
  EXPECT_EQ(CurrentType(), "SkinUnlocked");
  // Checked at 1.8 s and again at 2.4 s, on either side of the 2 s delay.
  RunFor(1.8);
  EXPECT_EQ(CurrentType(), "SkinUnlocked");
  RunFor(0.6);
  EXPECT_EQ(CurrentType(), "none") << "closed by itself after 2 s, and the shop does not come back";
  EXPECT_TRUE(db->dialogs.empty());
}

// 499 and 500 sit on either side of the price, so having exactly the price must be enough, and it
// leaves 0 coins.
INSTANTIATE_TEST_SUITE_P(Cases, SkinBuy,
                         ::testing::Values(BuyCase{"OneCoinShort", 499, "OutOfResource"},
                                           BuyCase{"JustEnough", 500, "SkinPurchaseConfirm"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SkinShopDialogTest, TheBuyButtonDoesNothingOnAnOwnedSkinOrTheFirst) {
  // Far more than any price used here, so a lack of coins cannot be why nothing is bought.
  data->prefData.token = 10000;
  Own(1);
  SkinShopDialog* d = Open(1);
  d->UnlockSkin();
  d->Prev();
  d->UnlockSkin();
  Settle();
  EXPECT_EQ(CurrentType(), "SkinShop");
  EXPECT_EQ(data->prefData.token, 10000);
}

TEST_F(SkinShopDialogTest, AConfirmationThatNoLongerHasTheCoinsDoesNothing) {
  data->prefData.token = 500;
  SkinShopDialog* d = Open(0);
  d->Next();
  d->Next();
  d->UnlockSkin();
  Settle();
  // The coins drop while the confirmation is already open, so Purchase has to compare them with
  // the price again; on too few it buys nothing and stays open.
  data->prefData.token = 100;
  Current<SkinPurchaseConfirmDialog>()->Purchase();
  EXPECT_FALSE(SkinShop::IsOwned(2));
  EXPECT_EQ(CurrentType(), "SkinPurchaseConfirm");
}

}  // namespace
}  // namespace vellaby::test
