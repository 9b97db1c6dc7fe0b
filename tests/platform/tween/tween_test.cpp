/*
 * Starts tweens on objects in a headless engine, steps frames for a set time and reads back
 * transforms, colours and callback counters. Creating a tween changes nothing by itself: frames
 * move it along, or a Kill that completes it takes it straight to its target. Many midpoint checks
 * use Ease::Linear, so the expected value is simply the elapsed share of the way.
 */
#include <gtest/gtest.h>

#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

class TweenTest : public HeadlessTest {
 protected:
  TweenRunner& runner() { return engine.Service<TweenRunner>(); }
  float ScaleOf(GameObject* o) { return o->transform().localScale().x; }
};

// SetUpdate(true) puts a tween on real time, while one without it follows the time scale. Both go
// from 1 to 2 in one second, so half a second gives 1.5.
TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPausedAndScaledOnesWait) {
  GameObject* game = Spawn("Game");
  GameObject* dialog = Spawn("Dialog");
  int gameDone = 0, dialogDone = 0;
  Tweens::Scale(game->transform(), 2.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++gameDone; });
  Tweens::Scale(dialog->transform(), 2.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetUpdate(true)
      .OnComplete([&] { ++dialogDone; });
  // Set after both tweens exist, so the scale has to be read as they run and not when they are
  // created.
  Time::SetTimeScale(0);
  RunFor(0.5, 0.05);
  EXPECT_NEAR(ScaleOf(dialog), 1.5f, 1e-3f);
  EXPECT_FLOAT_EQ(ScaleOf(game), 1.0f);
  RunFor(0.6, 0.05);
  EXPECT_FLOAT_EQ(ScaleOf(dialog), 2.0f);
  EXPECT_EQ(dialogDone, 1);
  EXPECT_EQ(gameDone, 0);
  EXPECT_FLOAT_EQ(ScaleOf(game), 1.0f);

  // At time scale 0.5 the game tween takes two real seconds.
  Time::SetTimeScale(0.5f);
  RunFor(1.0, 0.05);
  EXPECT_NEAR(ScaleOf(game), 1.5f, 1e-3f);
  // Two real seconds at scale 0.5 are the full game second. The extra 0.05 is one more step, so
  // rounding cannot leave the tween just short of its end.
  RunFor(1.05, 0.05);
  EXPECT_EQ(gameDone, 1);
  EXPECT_FLOAT_EQ(ScaleOf(game), 2.0f);
}

TEST_F(TweenTest, DelayAndEaseShapeTheCurve) {
  GameObject* o = Spawn("O");
  // The delay comes before the duration, not out of it: after 1.0 seconds the curve is at 0.5, and
  // 0.5 squared times 10 is 2.5.
  Tweens::LocalMove(o->transform(), {10, 0, 0}, 1.0f).SetDelay(0.5f).SetEase(Ease::InQuad);
  RunFor(0.5, 0.05);
  EXPECT_NEAR(o->transform().localPosition().x, 0, 1e-3f);  // still waiting
  RunFor(0.5, 0.05);
  EXPECT_NEAR(o->transform().localPosition().x, 2.5f, 1e-3f);  // InQuad at half way: a quarter
}

struct TurnCase {
  float from, to;
  float halfway;  // the angle half way through
};

class FastRotation : public TweenTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(FastRotation, TurnsTheShortestWayAndLandsOnTheTarget) {
  const TurnCase tc = GetParam();
  GameObject* o = Spawn("O");
  o->transform().SetLocalEulerAngles({0, 0, tc.from});
  Tweens::Rotate(o->transform(), {0, 0, tc.to}, 1.0f).SetEase(Ease::Linear);
  RunFor(0.5, 0.05);
  // The difference is wrapped so that equal angles pass: the short way from -170 to 170 goes 20
  // degrees down, half way is -180, and -180 - 180 = -360 wraps to 0.
  EXPECT_NEAR(mathf::WrapAngle(o->transform().localEulerAngles().z - tc.halfway), 0, 1e-3f);
  RunFor(0.6, 0.05);
  // Not wrapped: the end must read as the angle asked for, so -170 to 170 ends on 170 and not on
  // the equal -190.
  EXPECT_FLOAT_EQ(o->transform().localEulerAngles().z, tc.to);
}

INSTANTIATE_TEST_SUITE_P(Angles, FastRotation,
                         ::testing::Values(TurnCase{350, 10, 0},       // across 0, not back round
                                           TurnCase{10, 350, 0},
                                           TurnCase{0, 90, 45},
                                           TurnCase{-170, 170, 180},  // 20 degrees, through 180
                                           TurnCase{720, 0, 0}));     // whole turns are no turn

TEST_F(TweenTest, KillByTargetStopsWithoutCompletingUnlessAsked) {
  GameObject* a = Spawn("A");
  GameObject* b = Spawn("B");
  int aDone = 0, bDone = 0;
  Tweens::Scale(a->transform(), 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++aDone; });
  Tweens::LocalMove(a->transform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++aDone; });
  Tweens::Scale(b->transform(), 3.0f, 1.0f).OnComplete([&] { ++bDone; });
  RunFor(0.5, 0.05);
  // Both of a's tweens have its transform as target, so one call ends the two and returns how many
  // it ended.
  EXPECT_EQ(Tweens::Kill(a->transform()), 2);
  float held = ScaleOf(a);
  RunFor(1.0, 0.05);
  EXPECT_EQ(aDone, 0);
  EXPECT_FLOAT_EQ(ScaleOf(a), held);
  EXPECT_EQ(bDone, 1);  // another target's tween ran on

  Tweens::Scale(a->transform(), 5.0f, 1.0f).OnComplete([&] { ++aDone; });
  // Passing the object finds the tween on its transform too. No frame has run since it was made,
  // so completing it must itself set the scale to 5 and call OnComplete.
  EXPECT_EQ(Tweens::Kill(a, /*complete=*/true), 1);
  EXPECT_EQ(aDone, 1);
  EXPECT_FLOAT_EQ(ScaleOf(a), 5.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesOnItsFirstUpdate) {
  GameObject* o = Spawn("O");
  int done = 0;
  Tweens::LocalMove(o->transform(), {4, 0, 0}, 0.0f).OnComplete([&] { ++done; });
  EXPECT_EQ(done, 0);  // not before the tween runner's update
  Frame();
  EXPECT_EQ(done, 1);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 4);
  Frame();
  EXPECT_EQ(done, 1);

  // Even at time scale 0, in game time: no time needs to pass.
  Time::SetTimeScale(0);
  Tweens::Scale(o->transform(), 2.0f, 0.0f).OnComplete([&] { ++done; });
  Frame();
  EXPECT_EQ(done, 2);
}

TEST_F(TweenTest, ChainedTweensStartFromWhereThePreviousOneEnded) {
  GameObject* o = Spawn("O");
  std::vector<float> seen;
  // The callback starts a tween from inside the runner's update, so the runner has to accept new
  // tweens there.
  Tweens::LocalMove(o->transform(), {1, 0, 0}, 0.0f).OnComplete([&] {
    seen.push_back(o->transform().localPosition().x);
    Tweens::LocalMove(o->transform(), {3, 0, 0}, 0.2f).SetEase(Ease::Linear).OnComplete([&] {
      seen.push_back(o->transform().localPosition().x);
    });
  });
  RunFor(0.5, 0.05);
  EXPECT_EQ(seen, (std::vector<float>{1, 3}));
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenQuietly) {
  GameObject* o = Spawn("O");
  auto* rt = o->AddComponent<RectTransform>();
  int done = 0;
  Tweens::AnchorPos(rt, {100, 0}, 1.0f).OnComplete([&] { ++done; });
  Frame();
  // Destroyed part way through: the runner must drop the tween without calling OnComplete and stop
  // counting it as active.
  Destroy(o);
  Frames(100);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(runner().activeCount(), 0);
}

TEST_F(TweenTest, FadesDriveTheAlphaOfGroupsImagesAndTexts) {
  GameObject* o = Spawn("Panel");
  auto* group = o->AddComponent<CanvasGroup>();
  GameObject* pic = Spawn("Pic", o);
  auto* image = pic->AddComponent<Image>();
  image->SetColor({0.2f, 0.4f, 0.6f, 1});
  auto* label = Spawn("Label", o)->AddComponent<Text>();
  Tweens::Fade(group, 0.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::Fade(image, 0.5f, 1.0f).SetEase(Ease::Linear);
  Tweens::Fade(label, 0.0f, 0.0f);
  RunFor(0.5, 0.05);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-3f);
  EXPECT_NEAR(image->color().a, 0.75f, 1e-3f);
  EXPECT_FLOAT_EQ(image->color().r, 0.2f);  // only the alpha moves
  EXPECT_FLOAT_EQ(label->color().a, 0);
  // Killing a rect widget's object kills its transform tweens, not its colour fades.
  EXPECT_EQ(Tweens::Kill(pic), 0);
  EXPECT_EQ(Tweens::Kill(image), 1);
}

TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndUnsetIsTheDefault) {
  // Ease::Count marks the end of the enum, so an ease added before it is covered here without a
  // change.
  for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
    Ease e = static_cast<Ease>(i);
    EXPECT_FLOAT_EQ(Evaluate(e, 0), 0) << EnumNames<Ease>::names[static_cast<size_t>(i)];
    EXPECT_FLOAT_EQ(Evaluate(e, 1), 1) << EnumNames<Ease>::names[static_cast<size_t>(i)];
  }
  for (float t : {0.1f, 0.5f, 0.9f}) EXPECT_FLOAT_EQ(Evaluate(Ease::Unset, t), Evaluate(kDefaultEase, t));
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
  EXPECT_GT(Evaluate(Ease::OutQuad, 0.5f), 0.5f);
}

}  // namespace
}  // namespace vellaby::test
