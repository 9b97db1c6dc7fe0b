// The committed economy tour, played by the game from a fresh data folder with the local clock
// set (--now): each step is checked in the state dump of a run cut at that step.
//
// The rewarded ad: the out-of-coins dialog's button asks the advertising controller for one. The
// script waits out a house ad's countdown and taps its close button; the shop is then back with
// the reward pop-up over it, and the purchase is made there. House ads fill every load, so the
// tour always has its ad, and a dump without the rewarded ad is a fault, never a reason to stop
// early.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/json.h"
#include "support/headless_run.h"

namespace vellaby::test {
namespace {
namespace fs = std::filesystem;

class EconomyTourTest : public ::testing::Test {
 protected:
  EconomyTourTest() {
    dir = fs::temp_directory_path() /
          ("vellaby-tour-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  ~EconomyTourTest() override { fs::remove_all(dir); }

  /// The state after `frames` frames of the tour, from a fresh data folder each time.
  Json At(int frames) {
    fs::remove_all(dir / "data");
    fs::create_directories(dir);
    return HeadlessState("--now 1800000000 --seed 3 --data-dir " + (dir / "data").string() +
                             " --input " + VELLABY_SOURCE_CONTENT + "/replays/economy_tour.json --frames " +
                             std::to_string(frames),
                         dir / "state.json");
  }
  fs::path dir;
};

TEST_F(EconomyTourTest, GiftShopOutOfCoinsRewardedAdPurchaseAndTheNewArcherInALevel) {
  constexpr int kStart = 100, kGift = 80, kPrice = 200;

  // The daily gift: coins added, the pop-up shown, the next day counting down.
  Json d = At(230);
  EXPECT_EQ(d["save"]["token"], kStart + kGift);
  EXPECT_EQ(d["dialogs"]["current"], "Reward");
  EXPECT_EQ(d["gift"]["countdown"], "23:59:59");
  EXPECT_EQ(d["gift"]["available"], false);

  // The skin shop, browsed to Dusk, who is not owned.
  d = At(520);
  EXPECT_EQ(d["shop"], Json::parse(R"({"selected": 2, "owned": false, "price": 200, "equipped": 0,
                                       "coins": 180, "slots": [1, 2, null]})"));

  // Too few coins: the out-of-coins dialog goes over the shop and pauses the game.
  d = At(580);
  EXPECT_EQ(d["dialogs"]["current"], "OutOfResource");
  EXPECT_EQ(d["dialogs"]["stack"], Json::parse(R"(["SkinShop", "OutOfResource"])"));
  EXPECT_EQ(d["shop"], nullptr);

  // The rewarded ad watched to the end: a payout in the configured range, saved, and its pop-up
  // once the card has gone, over the shop the video was asked for from.
  d = At(1100);
  EXPECT_EQ(d["ads"]["houseAd"]["showing"]["rewardEarned"], true);
  EXPECT_EQ(d["ads"]["popupWaiting"], true) << "not under the card, where it would close unseen";
  d = At(1200);
  ASSERT_TRUE(d["ads"].is_object() && d["ads"].contains("rewarded"))
      << "the state dump lost the rewarded ad, so the payout cannot be checked: " << d["ads"].dump();
  const int paid = d["save"]["token"].get<int>() - (kStart + kGift);
  EXPECT_GE(paid, 20);
  EXPECT_LT(paid, 50) << "minAdsCoins 20 inclusive to maxAdsCoins 50 exclusive";
  EXPECT_EQ(d["dialogs"]["stack"], Json::parse(R"(["SkinShop", "Reward"])"));

  // The pop-up gone, the shop is back on Dusk with the new coins.
  d = At(1400);
  EXPECT_EQ(d["dialogs"]["current"], "SkinShop");
  EXPECT_EQ(d["shop"]["selected"], 2);
  EXPECT_EQ(d["shop"]["coins"], kStart + kGift + paid);

  // Bought: the coins lowered by the price, Dusk owned and equipped.
  d = At(1620);
  EXPECT_EQ(d["save"]["token"], kStart + kGift + paid - kPrice);
  EXPECT_EQ(d["save"]["skinData"][2]["unlocked"], 1);
  EXPECT_EQ(d["save"]["curSkinId"], 2);

  // And the level plays him.
  d = At(2100);
  EXPECT_EQ(d["scene"]["buildIndex"], 3);
  EXPECT_EQ(d["archer"]["playing"], 2);
}

TEST_F(EconomyTourTest, ABadNowIsRefusedWithOneLine) {
  fs::create_directories(dir);
  std::string err = (dir / "err.txt").string();
  std::string cmd = std::string(VELLABY_APP_BINARY) + " --headless --now yesterday --data-dir " +
                    (dir / "data").string() + " --frames 1 2>" + err;
  EXPECT_NE(std::system(cmd.c_str()), 0);
  std::ifstream in(err);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "vellaby: --now: 'yesterday' is not a number of seconds from 0");
}

}  // namespace
}  // namespace vellaby::test
