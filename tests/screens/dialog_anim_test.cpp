// Dialog animations: where the panel starts and ends for each kind, real time, and destruction.
#include "screens/dialog_anim.h"

#include <gtest/gtest.h>

#include "platform/tween/tween.h"
#include "screens/dialog_fixture.h"

namespace vellaby::test {
namespace {

// A root 1080 x 1920 (no canvas: its size delta is its rectangle) and a panel resting at (0, 50).
class DialogAnimTest : public HeadlessTest {
 protected:
  // The panel is placed at (0, 50) before the animation is added, because that position is
  // recorded as the resting place when the component wakes. Linear easing makes halfway in time
  // halfway in distance, which the midpoint checks rely on.
  DialogAnimTest() {
    root = Spawn("Root");
    root->AddComponent<RectTransform>()->SetSizeDelta({1080, 1920});
    GameObject* p = Spawn("Panel", root);
    panel = p->AddComponent<RectTransform>();
    panel->SetAnchoredPosition({0, 50});
    animPtr = root->AddComponent<DialogAnim>([this](DialogAnim& a) {
      a.main = panel;  // Awake reads where the panel rests
      a.inOption.ease = Ease::Linear;
      a.outOption.ease = Ease::Linear;
    });
  }
  Vec2 Pos() const { return panel->anchoredPosition(); }
  /// In (-180, 180]: a turn to 0 may end at 360, which is the same place.
  float Angle() const { return mathf::WrapAngle(panel->transform().localEulerAngles().z); }
  float Scale() const { return panel->transform().localScale().x; }

  GameObject* root;
  RectTransform* panel;
  DialogAnim* animPtr;
  int completed = 0;
  // The returned function captures the fixture and adds to one shared counter, so tests that loop
  // over kinds set it back to 0 each time.
  std::function<void()> Count() {
    return [this] { ++completed; };
  }
};

TEST_F(DialogAnimTest, RecordsTheRestingPlaceAndTheRootSize) {
  EXPECT_EQ(animPtr->startingRect(), (Vec2{0, 50}));
  EXPECT_EQ(animPtr->rootSize(), (Vec2{1080, 1920}));
}

// One row serves both directions: anim is cast to InAnim and to OutAnim, and off is where the
// panel starts when coming in and where it ends when going out.
struct Kind {
  int anim;
  Vec2 off;     // the position beyond the edge; (0, 50) for the scale kinds
  bool turns;
  bool scales;
};
// Sideways kinds move by the root's width and keep the resting height, giving (-1080, 50).
// Vertical kinds use the root's height as the position itself, so it is 1920 and not 1920 + 50.
const Kind kKinds[] = {
    {0, {0, 50}, false, true},      {1, {0, 50}, true, true},
    {2, {-1080, 50}, false, false}, {3, {1080, 50}, false, false},
    {4, {0, 1920}, false, false},   {5, {0, -1920}, false, false},
    {6, {-1080, 50}, true, false},  {7, {1080, 50}, true, false},
    {8, {0, 1920}, true, false},    {9, {0, -1920}, true, false},
};

TEST_F(DialogAnimTest, EveryInKindStartsBeyondItsEdgeAndEndsAtRest) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE("in-animation " + std::string(kDialogAnimNames[k.anim]));
    panel->SetAnchoredPosition({0, 50});
    panel->transform().SetLocalScale({1, 1, 1});
    panel->transform().SetLocalEulerAngles({});
    animPtr->inOption.anim = static_cast<InAnim>(k.anim);
    completed = 0;
    animPtr->ShowInAnim(Count());
    // No frame has run yet: the starting pose must be set inside ShowInAnim, or the panel would be
    // seen at rest for a moment.
    EXPECT_EQ(Pos(), k.off);
    EXPECT_FLOAT_EQ(Angle(), k.turns ? 180 : 0);
    EXPECT_FLOAT_EQ(Scale(), k.scales ? 0 : 1);
    RunFor(0.15);
    if (k.turns) {
      EXPECT_NEAR(std::fabs(Angle()), 90, 3);
    }
    if (!k.scales) {
      // Adding x and y lets one formula cover both axes. For off (-1080, 50) the sum goes from
      // -1030 to 50, so the middle is -490; for (0, 1920) it goes from 1920 to 50, so the middle
      // is 985.
      EXPECT_NEAR(Pos().x + Pos().y, (k.off.x + k.off.y + 50) / 2, 40);
    }
    EXPECT_EQ(completed, 0);
    RunFor(0.2);
    EXPECT_EQ(Pos(), (Vec2{0, 50}));
    EXPECT_FLOAT_EQ(Angle(), 0);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_EQ(completed, 1) << "the main tween completes once";
  }
}

TEST_F(DialogAnimTest, EveryOutKindSnapsToRestAndEndsBeyondItsEdge) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE("out-animation " + std::string(kDialogAnimNames[k.anim]));
    // A displaced and turned panel makes the snap visible: an out-animation that started from the
    // current pose would fail the checks right after the call.
    panel->SetAnchoredPosition({7, 7});
    panel->transform().SetLocalScale({1, 1, 1});
    panel->transform().SetLocalEulerAngles({0, 0, 33});
    animPtr->outOption.anim = static_cast<OutAnim>(k.anim);
    completed = 0;
    animPtr->ShowOutAnim(Count());
    if (!k.scales) {
      EXPECT_EQ(Pos(), (Vec2{0, 50})) << "snapped to its resting place";
    }
    if (k.turns) {
      EXPECT_FLOAT_EQ(Angle(), 0);
    }
    RunFor(0.35);
    if (!k.scales) {
      EXPECT_EQ(Pos(), k.off);
    }
    if (k.turns) {
      // The absolute value is taken because 180 and -180 are the same turn, and rounding may land
      // on either side.
      EXPECT_NEAR(std::fabs(Angle()), 180, 1e-3);
    }
    if (k.scales) {
      EXPECT_FLOAT_EQ(Scale(), 0);
    }
    EXPECT_EQ(completed, 1);
  }
}

TEST_F(DialogAnimTest, ScaleOutStartsFromWhateverScaleThePanelHas) {
  panel->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  animPtr->outOption.anim = OutAnim::Scale;
  animPtr->outTime = 0.5f;
  animPtr->ShowOutAnim({});
  RunFor(0.25);
  // Shrinking from 0.5 to 0 over 0.5 seconds gives 0.25 at the midpoint. A start from full scale
  // would give 0.5 here, well outside the tolerance.
  EXPECT_NEAR(Scale(), 0.25f, 0.02f);
}

TEST_F(DialogAnimTest, RunsOnRealTimeWhileTheGameIsPaused) {
  engine.clock().SetTimeScale(0);
  animPtr->inOption.anim = InAnim::MoveLeft;
  animPtr->ShowInAnim(Count());
  RunFor(0.35);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Pos(), (Vec2{0, 50}));
}

TEST_F(DialogAnimTest, WithoutAPanelOrWithAnUnknownKindNothingMovesButItCompletesAtOnce) {
  // The known kinds run from 0 to 9, so 12 and -1 lie just past both ends of the range.
  animPtr->inOption.anim = static_cast<InAnim>(12);
  animPtr->outOption.anim = static_cast<OutAnim>(-1);
  animPtr->ShowInAnim(Count());
  EXPECT_EQ(completed, 1) << "in the call itself, as a dialog without animation";
  animPtr->ShowOutAnim(Count());
  EXPECT_EQ(completed, 2);
  animPtr->inOption.anim = InAnim::Scale;
  animPtr->outOption.anim = OutAnim::Scale;
  // The kinds are valid again before the panel is removed, so this part tests the missing panel
  // alone. Two more completions bring the count to 4, and the empty one adds nothing.
  animPtr->main = nullptr;
  animPtr->ShowInAnim(Count());
  animPtr->ShowOutAnim(Count());
  animPtr->ShowInAnim({});  // an empty completion is allowed
  EXPECT_EQ(completed, 4);
  RunFor(1);
  EXPECT_EQ(completed, 4);
  EXPECT_EQ(engine.Service<TweenRunner>().activeCount(), 0);
  EXPECT_FLOAT_EQ(Scale(), 1);
  EXPECT_EQ(Pos(), (Vec2{0, 50}));
}

TEST_F(DialogAnimTest, DestroyedMidAnimationItKillsItsTweensWithoutCompleting) {
  // The panel outlives the dialog's animation component here, so only the kill stops it.
  animPtr->inOption.anim = InAnim::MoveRight;
  animPtr->ShowInAnim(Count());
  RunFor(0.1);
  Destroy(animPtr);
  Frame();
  // The position is taken after the frame that follows Destroy and compared half a second later,
  // long enough for a surviving tween to have carried the panel on to its resting place.
  Vec2 at = Pos();
  RunFor(0.5);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(engine.Service<TweenRunner>().CountFor(panel->gameObject()->Handle()), 0);
  EXPECT_EQ(Pos(), at) << "stopped where it was";
}

// Through the dialogs: the in-animation decides when a dialog is showing.
TEST_F(DialogTest, APausedGameStillOpensADialogInRealTime) {
  LoadManager();
  engine.clock().SetTimeScale(0);
  Dialog* d = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  // The two waits bracket the end of the opening: not showing at 0.2 seconds, showing by 0.35,
  // though game time stands still.
  RunFor(0.2);
  EXPECT_FALSE(d->isShowing);
  RunFor(0.15);
  EXPECT_TRUE(d->isShowing);
  d->Close();
  RunFor(0.35);
  EXPECT_TRUE(SceneDialogs().empty()) << "closed and destroyed at time scale 0";
}

TEST_F(DialogTest, ScaleRozOutTurnsAndShrinksThenTheDialogGoes) {
  AnimSetup setup;
  setup.out = "ScaleRoz";
  setup.outTime = 0.5f;
  LoadManager(setup);
  // A Ref turns false once its dialog is destroyed, so it can still be tested at the end, where a
  // plain pointer could not.
  Ref<Dialog> d = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  Settle();
  d->Close();
  // Half of the 0.5 seconds gives half the turn, 90 degrees, and half the scale. The next checks
  // fall at 0.45 seconds, when the dialog must still exist, and at 0.55, when it must be gone.
  RunFor(0.25);
  Transform& t = d->Anim()->main->transform();
  EXPECT_NEAR(std::fabs(t.localEulerAngles().z), 90, 3);
  EXPECT_NEAR(t.localScale().x, 0.5f, 0.04f);
  RunFor(0.2);
  EXPECT_TRUE(d) << "still shrinking";
  RunFor(0.1);
  EXPECT_FALSE(d);
}

TEST_F(DialogTest, ASceneLoadDuringAnInAnimationEndsItQuietly) {
  LoadManager();
  Ref<Dialog> d = Open(DialogType::Pause, ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
  RunFor(0.1);
  LoadSceneJson(R"({"name": "Elsewhere", "objects": []})");
  // Checked with no frame after the load, so the dialog and its tweens must end together with the
  // old scene.
  EXPECT_FALSE(d);
  EXPECT_EQ(engine.Service<TweenRunner>().activeCount(), 0) << "killed, not left to run out";
  RunFor(0.5);
  EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
}

TEST_F(DialogTest, ABadAnimationOptionStillOpensAndClosesTheDialog) {
  struct Case {
    const char* what;
    bool withMain;
    int in, out;  // -1: the template's own kind
  };
  for (const Case& c : {Case{"no panel", false, -1, -1}, Case{"unknown in-animation", true, 12, -1},
                        Case{"unknown out-animation", true, -1, 40}}) {
    SCOPED_TRACE(c.what);
    AnimSetup setup;
    setup.withMain = c.withMain;
    LoadManager(setup);
    // Cleared after loading, so the message looked for at the end has to come from showing or
    // closing this dialog.
    log.Clear();
    Ref<Dialog> d = db->GetDialog(DialogType::Pause);
    // The kinds are changed before Show, which is what starts the in-animation; a negative value
    // in the table leaves the prefab's own kind in place.
    if (c.in >= 0) d->Anim()->inOption.anim = static_cast<InAnim>(c.in);
    if (c.out >= 0) d->Anim()->outOption.anim = static_cast<OutAnim>(c.out);
    db->Show(d.Get(), ShowType::NOT_SHOW_WHEN_OTHER_ACTIVE);
    Settle();
    EXPECT_TRUE(d->isShowing);
    d->Close();
    Settle();
    EXPECT_FALSE(d) << "closed and destroyed";
    EXPECT_FALSE(db->current);
    EXPECT_TRUE(log.Contains("DialogAnim"));
  }
}

}  // namespace
}  // namespace vellaby::test
