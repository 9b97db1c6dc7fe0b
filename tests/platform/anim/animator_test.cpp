// The animator: parameters and transitions, clips on child transforms and sprites, events sent
// as messages at their times, game time and time scale 0, content files and copies.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/core/sprite_key_target.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

/// Stands in for the bow: hears the firing clip's events, ends the firing like the game does.
class BowProbe final : public Component {
  VELLABY_COMPONENT(BowProbe)
 public:
  // The handlers note the game time of each call, so the tests can check both how often an event
  // came and when. ResetFire also clears Firing, which is the condition of the way from Fire back
  // to Idle; without it the animator would stay in Fire.
  BowProbe() {
    Listen("Fire", [this](const MessageArg&) { fired.push_back(Time::time()); });
    Listen("ResetFire", [this](const MessageArg&) {
      reset.push_back(Time::time());
      gameObject()->GetComponent<Animator>()->SetBool("Firing", false);
    });
    // The idle clip sends 0 and 0.5, so a -1 in the list cannot be mistaken for one of its values.
    Listen("Tick", [this](const MessageArg& a) { ticks.push_back(ArgFloat(a, -1)); });
  }
  std::vector<double> fired, reset;
  std::vector<float> ticks;
};

// Keeps each path it is handed instead of drawing it. A sprite set again on every frame would show
// up as repeats in the list.
class SpriteProbe final : public Component, public SpriteKeyTarget {
  VELLABY_COMPONENT(SpriteProbe)
 public:
  void SetAnimatedSprite(const std::string& path) override { shown.push_back(path); }
  std::vector<std::string> shown;
};

class AnimatorTest : public HeadlessTest {
 protected:
  // The clips are written first because the controller's text holds their paths. The probes and
  // the child named Hand are what the clips' events, sprite keys and curves act on.
  void SetUp() override {
    idle = WriteTemp("idle.json", R"({"loop": true, "length": 1.0,
      "events": [{"time": 0, "function": "Tick", "arg": 0}, {"time": 0.5, "function": "Tick", "arg": 0.5}]})");
    // ResetFire at 0.6 is listed before Fire at 0.3, so the events must be sent by time and not in
    // file order. The rotation goes from 0 to 30 in 0.6 s, which is 50 degrees a second.
    fire = WriteTemp("fire.json", R"({"name": "bow_fire", "length": 0.6,
      "curves": [{"path": "Hand", "property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 0.6, "value": 30}]},
                 {"path": "Hand", "property": "position", "keys": [{"time": 0, "value": [0, 1]}]}],
      "sprites": [{"path": "", "keys": [{"time": 0, "sprite": "sprites/bow_0.svg"}, {"time": 0.3, "sprite": "sprites/bow_1.svg"}]}],
      "events": [{"time": 0.6, "function": "ResetFire"}, {"time": 0.3, "function": "Fire"}]})");
    // Hop plays the firing clip at speed 2, so its 0.6 s take 0.3 s. Its only way out has no
    // condition, just exitTime 1, the end of the clip.
    controller = WriteTemp("bow.json", R"({
      "parameters": [{"name": "Firing", "type": "bool"}, {"name": "Hop", "type": "trigger"}],
      "layers": [{"name": "Base Layer", "default": "Idle",
        "states": [{"name": "Idle", "clip": ")" + idle + R"("}, {"name": "Fire", "clip": ")" + fire + R"("},
                   {"name": "Hop", "clip": ")" + fire + R"(", "speed": 2}],
        "transitions": [{"from": "Idle", "to": "Fire", "conditions": [{"parameter": "Firing", "mode": "if"}]},
                        {"from": "Fire", "to": "Idle", "conditions": [{"parameter": "Firing", "mode": "ifNot"}]},
                        {"from": "Any", "to": "Hop", "conditions": [{"parameter": "Hop", "mode": "if"}]},
                        {"from": "Hop", "to": "Idle", "exitTime": 1}]}]})");
    archer = Spawn("Archer");
    Spawn("Hand", archer);
    bow = archer->AddComponent<BowProbe>();
    sprites = archer->AddComponent<SpriteProbe>();
    anim = archer->AddComponent<Animator>();
    anim->SetController({controller, engine.Service<AnimationSystem>().LoadController(controller)});
  }
  Transform& hand() { return *archer->transform().Find("Hand"); }

  std::string idle, fire, controller;
  GameObject* archer = nullptr;
  BowProbe* bow = nullptr;
  SpriteProbe* sprites = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, FiringClipCallsFireAndResetFireOnceAtTheirTimes) {
  Frames(10);
  ASSERT_TRUE(anim->IsInState(0, "Idle"));
  anim->SetBool("Firing", true);
  Frame();
  ASSERT_TRUE(anim->IsInState(0, "Fire"));
  // Taken in the frame that entered Fire, so the event times below are measured from the start of
  // the clip.
  const double entered = Time::time();
  EXPECT_EQ(sprites->shown, std::vector<std::string>{"sprites/bow_0.svg"});
  EXPECT_FLOAT_EQ(hand().localPosition().y, 1.0f);

  // Stops half a frame of 1/60 s short of the Fire event. At 50 degrees a second, about 0.29 s
  // gives the 14.5 degrees expected below.
  RunFor(0.3 - 1.0 / 120);
  EXPECT_TRUE(bow->fired.empty());
  EXPECT_NEAR(hand().localEulerAngles().z, 14.5f, 0.5f) << "the hand turns along its curve";
  // Runs far past the clip's end, so an event sent a second time would be counted.
  RunFor(2.0);
  ASSERT_EQ(bow->fired.size(), 1u);
  ASSERT_EQ(bow->reset.size(), 1u);
  // An event goes out in the first frame that reaches its time, so it may come up to one frame
  // late.
  EXPECT_NEAR(bow->fired[0] - entered, 0.3, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(bow->reset[0] - entered, 0.6, 1.0 / 60 + 1e-6);
  EXPECT_TRUE(anim->IsInState(0, "Idle")) << "ResetFire cleared Firing";
  // Two keys give two entries, though each sprite stays up for many frames.
  EXPECT_EQ(sprites->shown, (std::vector<std::string>{"sprites/bow_0.svg", "sprites/bow_1.svg"}));
  // The length is looked up by the "name" inside the clip, not by its file name, fire.json.
  EXPECT_FLOAT_EQ(anim->GetClipLength("bow_fire"), 0.6f);
}

TEST_F(AnimatorTest, StandsStillAtTimeScaleZero) {
  anim->SetBool("Firing", true);
  // Six frames are about 0.1 s into the clip: the hand has begun to turn, and Fire at 0.3 s is
  // still to come.
  Frames(6);
  const float at = anim->GetCurrentAnimatorStateInfo(0).normalizedTime;
  const float turned = hand().localEulerAngles().z;
  Time::SetTimeScale(0);
  Frames(120);
  // Compared exactly, as even a tiny step on each of the 120 frames would be a fault.
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, at);
  EXPECT_EQ(hand().localEulerAngles().z, turned);
  EXPECT_TRUE(bow->fired.empty());
  Time::SetTimeScale(1);
  RunFor(1.0);
  EXPECT_EQ(bow->fired.size(), 1u);
  EXPECT_EQ(bow->reset.size(), 1u);
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventsOnceEachTimeRound) {
  // The ticks fall at 0, 0.5, 1, 1.5, 2 and 2.5 s. Ending at 2.9 keeps clear of the seventh, due
  // at 3.0.
  RunFor(2.9);
  EXPECT_EQ(bow->ticks, (std::vector<float>{0, 0.5f, 0, 0.5f, 0, 0.5f}));
}

TEST_F(AnimatorTest, TriggersAreUsedUpAndExitTimesWait) {
  Frame();
  anim->SetTrigger("Hop");
  Frame();
  EXPECT_TRUE(anim->IsInState(0, "Hop"));
  EXPECT_FALSE(anim->GetBool("Hop")) << "the transition used the trigger";
  RunFor(0.25);  // the clip plays at double speed: 0.3 s
  EXPECT_TRUE(anim->IsInState(0, "Hop"));
  // Now 0.35 s after entering Hop, past its 0.3 s. The used trigger also matters here: were it
  // still set, the transition from Any would start Hop again.
  RunFor(0.1);
  EXPECT_TRUE(anim->IsInState(0, "Idle"));
  // An unknown parameter is reported in the log and the test goes on; nothing is thrown.
  anim->SetBool("Nope", true);
  EXPECT_TRUE(log.Contains("there is no parameter \"Nope\""));
}

TEST_F(AnimatorTest, ScenesSetTheControllerAndCopiesKeepIt) {
  // The scene names the probe by its type, so it has to be in the registry before the load. The
  // fixture's own AddComponent calls pass the class itself.
  engine.registry().Add<BowProbe>();
  LoadSceneJson(R"({"objects": [{"name": "Bow", "components": [{"type": "BowProbe"},
      {"type": "Animator", "controller": ")" + controller + R"(", "speed": 2}]}]})");
  GameObject* original = engine.world().Find("Bow");
  GameObject* copy = Instantiate(original);
  auto* a = copy->GetComponent<Animator>();
  ASSERT_TRUE(a->runtimeAnimatorController());
  EXPECT_EQ(a->speed(), 2.0f);
  // Only the copy is told to fire. The original's empty list at the end shows that the two share
  // the controller but not its parameters.
  a->SetBool("Firing", true);
  Frame();
  RunFor(0.5);
  EXPECT_EQ(copy->GetComponent<BowProbe>()->fired.size(), 1u) << "at double speed, Fire at 0.15 s";
  EXPECT_TRUE(original->GetComponent<BowProbe>()->fired.empty());

  // The one state is A, so the transition to B points nowhere. The error must name both the state
  // and the file.
  std::string bad = WriteTemp("bad.json", R"({"parameters": [], "layers": [{"states": [{"name": "A"}],
      "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})");
  try {
    LoadSceneJson(R"({"objects": [{"name": "X", "components": [{"type": "Animator", "controller": ")" + bad + R"("}]}]})");
    FAIL() << "a controller naming a missing state must not load";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("\"B\" is not a state"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
  }
}

TEST_F(AnimatorTest, AnEventNoComponentOfTheObjectAnswersFailsTheLoadNamingFileObjectAndEvent) {
  engine.registry().Add<BowProbe>();
  // Tick is answered by the probe and Fier is not, so the message must pick out the second event
  // and give its time, 0.3 s.
  const std::string misspelt = WriteTemp("misspelt.json", R"({"length": 0.6,
      "events": [{"time": 0.1, "function": "Tick"}, {"time": 0.3, "function": "Fier"}]})");
  const std::string wrong = WriteTemp("wrong.json", R"({"layers": [{"states": [{"name": "Fire", "clip": ")" +
                                                         misspelt + R"("}]}]})");
  struct Case {
    const char* name;
    std::string components;  // of the object 'Bow'
    std::string error;       // empty: it loads
  };
  const Case cases[] = {
      // The receiver may come after the animator: every component is built before the check.
      {"answered", R"({"type": "Animator", "controller": ")" + controller + R"("}, {"type": "BowProbe"})", ""},
      {"misspelt", R"({"type": "BowProbe"}, {"type": "Animator", "controller": ")" + wrong + R"("})",
       misspelt + ": the event \"Fier\" at 0.3 s reaches no component of 'Bow' (they answer \"Fire\", "
                  "\"ResetFire\", \"Tick\")"},
      {"no receiver", R"({"type": "Animator", "controller": ")" + controller + R"("})",
       idle + ": the event \"Tick\" at 0 s reaches no component of 'Bow' (they answer no event)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scene = R"({"objects": [{"name": "Kept"}]})";
    // Loaded anew for each case, because the case that succeeds replaces the running scene, and
    // the failing ones need Kept there to prove it survived.
    LoadSceneJson(scene);
    try {
      LoadSceneJson(R"({"objects": [{"name": "Bow", "components": [)" + c.components + "]}]}");
      // Reached only when the load did not throw, so a case that expects an error fails here.
      EXPECT_EQ(c.error, "") << "loaded";
    } catch (const ContentError& e) {
      const std::string what = e.what();
      ASSERT_NE(c.error, "") << what;
      EXPECT_NE(what.find("object 'Bow': Animator: controller: " + c.error), std::string::npos) << what;
      EXPECT_TRUE(engine.world().Find("Kept")) << "a scene that does not load leaves the running one";
    }
  }
}

}  // namespace
}  // namespace vellaby::test
