// Widget effects: the blink loop's cycle, the line move's 0-second start, fades and RotScale.
#include "screens/tween_utils.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Plays the widget effects in a headless engine in fixed frames and reads scale, position, angle
// and alpha back at chosen moments. The blink loop is a routine and needs a component to run on,
// which is the empty Host; the other effects are started by a plain call. The last flag of the
// blink and fade helpers chooses real or game time, and the tests tell the two apart by setting
// the time scale to 0. An effect does its first work in the next update, so tests that check a
// start value run one frame first.
struct Host : Component {
  VELLABY_COMPONENT(Host)
};

// Frames of 1/64 s add up exactly, so tween ends fall on known frames.
constexpr double kStep = 1.0 / 64;

class TweenUltisTest : public HeadlessTest {
 protected:
  TweenUltisTest() {
    GameObject* root = Spawn("Root");
    root->AddComponent<RectTransform>()->SetSizeDelta({1920, 1080});
    target = Spawn("Target", root);
    rect = target->AddComponent<RectTransform>();
    host = Spawn("Host")->AddComponent<Host>();
  }
  void Run(double seconds) { RunFor(seconds, kStep); }
  // Reads x alone, which is enough while the effects scale the axes alike.
  float Scale() const { return target->transform().localScale().x; }

  GameObject* target;
  RectTransform* rect;
  Host* host;
};

TEST_F(TweenUltisTest, ScaleBlinkLoopPulsesThenRestsEveryTwoSeconds) {
  // time 0.5, rate 1: up to 1.3 by 0.5 s, back to 1 by 1.0 s, rest until 2.0 s, and again.
  engine.clock().SetTimeScale(0);  // real time only
  host->StartRoutine(TweenUtils::ScaleBlinkLoop(target->transform(), 1.3f, 1.0f, 0.5f, 1.0f, true));
  struct Sample {
    double at;
    float scale;
  };
  // Peaks lie 2 s apart, at 0.5, 2.5, 4.5 and 6.5, so a cycle that drifted would miss the later
  // ones. On a straight line the scale moves 0.3 / 32, about 0.009, a frame, so 0.03 forgives a
  // few frames.
  const Sample samples[] = {{0.5, 1.3f}, {1.0, 1.0f}, {1.9, 1.0f}, {2.5, 1.3f},
                            {3.0, 1.0f}, {4.5, 1.3f}, {5.0, 1.0f}, {6.5, 1.3f}};
  double now = 0;
  for (const Sample& s : samples) {
    // Run takes a duration, so each sample runs only the gap since the one before: 0.5, 0.5, 0.9,
    // 0.6 and so on.
    Run(s.at - now);
    now = s.at;
    EXPECT_NEAR(Scale(), s.scale, 0.03f) << "at " << s.at << " s";
  }
  // This is 6.75 s, halfway between the peak at 6.5 and the rest at 7.0; a straight line would
  // give 1.15.
  Run(0.25);
  EXPECT_GT(Scale(), 1.05f) << "mid-way down from the pulse";
  EXPECT_LT(Scale(), 1.25f);
}

TEST_F(TweenUltisTest, ScaleBlinkLoopOnGameTimeStandsStillWhenPaused) {
  host->StartRoutine(TweenUtils::ScaleBlinkLoop(target->transform(), 1.3f, 1.0f, 0.5f, 1.0f, false));
  Run(1.5);
  // The pause falls in the rest after the first pulse. On real time the loop would be at 1.5 + 3 =
  // 4.5 s, a peak of 1.3, so a scale of 1 shows that it stood still.
  engine.clock().SetTimeScale(0);
  Run(3);
  EXPECT_NEAR(Scale(), 1.0f, 1e-4f);
  engine.clock().SetTimeScale(1);
  Run(1.0);
  EXPECT_NEAR(Scale(), 1.3f, 0.03f) << "the next pulse came 2 s of game time after the first";
}

TEST_F(TweenUltisTest, ScaleBlinkLoopFirstKillsWhatRunsOnItsTarget) {
  bool done = false;
  // Left alone, this tween would end at 1 s with a scale of 5 and set the flag; killing it must
  // not count as completing it.
  Tweens::Scale(target->transform(), 5.0f, 1.0f).OnComplete([&] { done = true; });
  host->StartRoutine(TweenUtils::ScaleBlinkLoop(target->transform(), 1.3f, 1.0f, 0.5f, 1.0f, true));
  Run(1.2);
  EXPECT_FALSE(done);
  EXPECT_NEAR(Scale(), 1.0f, 0.03f);
  // The host goes at 1.2 s. A loop still alive would have begun its next pulse at 2.0 s and be
  // above 1 when checked at 2.2 s, hence the tight tolerance.
  Destroy(host->gameObject());
  Run(1.0);
  EXPECT_NEAR(Scale(), 1.0f, 1e-4f) << "the loop ended with its host";
}

TEST_F(TweenUltisTest, LineMoveInOutWaitsForItsZeroSecondMoveBeforeShowing) {
  rect->SetAnchoredPosition({500, 500});
  int in = 0, out = 0;
  // In 0.5 s to the middle, a wait of 0.25 s, then 0.5 s out. The checks at about 0.73 s and 1.33
  // s fall inside the wait and after the end.
  TweenUtils::LineMoveInOut(rect, {-800, 0, 0}, {0, 0, 0}, {800, 0, 0}, 0.5f, 0.0f, 0.25f, true,
                            [&] { ++in; }, [&] { ++out; });
  EXPECT_FALSE(target->activeSelf());
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{500, 500})) << "nothing moves until the library updates";
  Run(kStep);
  EXPECT_TRUE(target->activeSelf());
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{-800, 0}));
  Run(kStep);
  EXPECT_GT(rect->anchoredPosition().x, -800) << "moving in at once";
  Run(0.5);
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{0, 0}));
  EXPECT_EQ(in, 1);
  Run(0.2);
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{0, 0})) << "the out delay";
  EXPECT_EQ(out, 0);
  Run(0.6);
  EXPECT_EQ(rect->anchoredPosition(), (Vec2{800, 0}));
  EXPECT_EQ(out, 1);
  EXPECT_FALSE(target->activeSelf());
  // The move out must not run the arrival callback again.
  EXPECT_EQ(in, 1);
}

TEST_F(TweenUltisTest, ScaleBlinkIsOnePulseFromTheStartScale) {
  // A scale of 3 differs from the start value 1, so the first frame shows that the effect sets its
  // own start.
  target->transform().SetLocalScale({3, 3, 3});
  TweenUtils::ScaleBlink(target->transform(), 1.0f, 1.5f, 0.5f, false);
  Run(kStep);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  Run(0.5);
  EXPECT_NEAR(Scale(), 1.5f, 0.02f);
  Run(0.5);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
  // A loop would pulse again within this second.
  Run(1);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

TEST_F(TweenUltisTest, FadesSetTheStartAlphaThenFadeToTheEnd) {
  auto* group = Spawn("Group")->AddComponent<CanvasGroup>();
  auto* image = Spawn("Image")->AddComponent<Image>();
  auto* text = Spawn("Text")->AddComponent<Text>();
  TweenUtils::CanvasGroup_Fade(group, 0.0f, 1.0f, 0.5f, true);
  TweenUtils::Image_Fade(image, 1.0f, 0.2f, 0.5f, true);
  TweenUtils::Text_Fade(text, 0.4f, 0.0f, 0.5f, true);
  // Stopped after the fades were started, so they must keep to real time in later updates too.
  engine.clock().SetTimeScale(0);
  Run(kStep);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(image->color().a, 1.0f);
  EXPECT_FLOAT_EQ(text->color().a, 0.4f);
  // Halfway through, a straight fade would stand near 0.5; the bounds leave room for easing.
  Run(0.25);
  EXPECT_GT(group->alpha(), 0.3f);
  EXPECT_LT(group->alpha(), 1.0f);
  Run(0.3);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(image->color().a, 0.2f);
  EXPECT_FLOAT_EQ(text->color().a, 0.0f);
}

TEST_F(TweenUltisTest, RotScaleRunsItsCallbackOncePerTween) {
  target->transform().SetLocalEulerAngles({10, 20, 0});
  int calls = 0;
  // Turn and scale are two tweens that share the callback, so one that must act only once has to
  // count its calls or guard itself.
  TweenUtils::RotScale(target, 2.0f, 90.0f, 0.5f, [&] { ++calls; }, false);
  Run(0.25);
  EXPECT_EQ(calls, 0);
  Run(0.3);
  EXPECT_EQ(calls, 2) << "once for the turn, once for the scale";
  Vec3 e = target->transform().localEulerAngles();
  EXPECT_EQ(e, (Vec3{10, 20, 90})) << "x and y angles kept";
  EXPECT_FLOAT_EQ(Scale(), 2.0f);
  TweenUtils::RotScale(target, 1.0f, 0.0f, 0.1f, {}, false);  // no callback is fine
  Run(0.2);
  EXPECT_FLOAT_EQ(Scale(), 1.0f);
}

}  // namespace
}  // namespace vellaby::test
