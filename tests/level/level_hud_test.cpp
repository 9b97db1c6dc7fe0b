// The HUD: the time bar's fill and the counters' text.
#include "level/gui_manager.h"
#include "level/image_filled.h"
#include "level_fixture.h"

namespace vellaby::test {
namespace {

TEST_F(LevelTest, TheTimeBarFollowsTheClockAndATotalOfZeroLeavesItAlone) {
  GameObject* bar = Spawn("bar");
  auto* fill = bar->AddComponent<Image>();
  auto* filled = bar->AddComponent<ImageFilled>();
  filled->filledImg = fill;
  // Switched off first, so that the checks show which call turns the bar on: a total of 0 does
  // not, a total of 30 does.
  bar->SetActive(false);
  filled->UpdateValue(5, 0, false);
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
  // Pairs of time left and expected fill out of 30: 15 gives 0.5, and -0.2 is held at 0.
  const std::pair<float, float> cases[] = {{30, 1}, {15, 0.5f}, {0, 0}, {-0.2f, 0}};
  for (auto [cur, amount] : cases) {
    filled->UpdateValue(cur, 30, false);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount(), amount) << cur;
  }
  // The last argument inverts the fill: 1 - 10/40 = 0.75.
  filled->UpdateValue(10, 40, true);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.75f);
}

TEST_F(LevelTest, CountersShowPlainDigits) {
  auto* hud = Spawn("HUD")->AddComponent<GUIManager>();
  hud->coinsCountingText = Spawn("coins")->AddComponent<Text>();
  hud->arrowCountingText = Spawn("arrows")->AddComponent<Text>();
  // Seven digits, enough to reveal any thousands separator; coins are read from the player's data,
  // while arrows are passed in.
  data->prefData.token = 1234567;
  hud->UpdateCoins();
  hud->UpdateArrow(12);
  EXPECT_EQ(hud->coinsCountingText->text(), "1234567");
  EXPECT_EQ(hud->arrowCountingText->text(), "12");
}

}  // namespace
}  // namespace vellaby::test
