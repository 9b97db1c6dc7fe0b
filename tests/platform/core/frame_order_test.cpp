// The frame runs its phases in one fixed order, and hooks fire at the right moments.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace vellaby::test {
namespace {

// Components, engine systems and a routine all write their names into one shared list, and the
// tests compare that list with the expected order after running frames by hand. The list belongs
// to the fixture, which points g_trace at it on construction and clears the pointer on
// destruction. Most tests empty the list between steps, so that each comparison covers just what
// happened since.
std::vector<std::string>* g_trace = nullptr;
// Without a living fixture g_trace is null and the entry is dropped.
void Trace(const std::string& s) { if (g_trace) g_trace->push_back(s); }

class Recorder : public Component {
  VELLABY_COMPONENT(Recorder)
 public:
  void Awake() override { Trace("Awake"); }
  void OnEnable() override { Trace("OnEnable"); }
  void Start() override {
    Trace("Start");
    StartRoutine(Loop());
  }
  void FixedUpdate() override { Trace("FixedUpdate"); }
  void Update() override { Trace("Update"); }
  void LateUpdate() override { Trace("LateUpdate"); }
  void OnDisable() override { Trace("OnDisable"); }
  void OnDestroy() override { Trace("OnDestroy"); }
  // One turn of the loop spans a frame: it resumes after Update, then again after rendering. Start
  // launches it, so its first entry comes a frame later than the first Update.
  Routine Loop() {
    for (;;) {
      co_await NextFrame();
      Trace("routine");
      co_await EndOfFrame();
      Trace("endOfFrame");
    }
  }
};

// The names differ from the component hooks on purpose of comparison: "systemsEnd" is this
// system's end of frame, while "endOfFrame" comes from the routine.
class TraceSystem : public EngineSystem {
 public:
  void FixedStep(float) override { Trace("physics"); }
  void Animate() override { Trace("animate"); }
  void Render() override { Trace("render"); }
  void EndOfFrame() override { Trace("systemsEnd"); }
};

class FrameOrderTest : public HeadlessTest {
 protected:
  FrameOrderTest() { g_trace = &trace; }
  // The pointer is cleared before the list itself is destroyed, so a hook that fires during the
  // base fixture's teardown does not write into a dead vector.
  ~FrameOrderTest() override { g_trace = nullptr; }
  std::vector<std::string> trace;
};

TEST_F(FrameOrderTest, PhasesRunInTheirOrder) {
  TraceSystem sys;
  engine.AddSystem(&sys);
  // The fixed step equals the frame time used below, so each frame holds exactly one fixed step.
  engine.clock().SetFixedDeltaTime(0.02f);
  GameObject* o = Spawn("o");
  o->AddComponent<Recorder>();
  // Awake and OnEnable run inside AddComponent, before any frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"Awake", "OnEnable"}));
  trace.clear();

  // First frame: the new component starts before its first Update; FixedUpdate waits for Start.
  Frame(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"physics", "Start", "Update", "animate", "LateUpdate",
                                             "render", "systemsEnd"}));
  trace.clear();
  Frame(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"FixedUpdate", "physics", "Update", "routine",
                                             "animate", "LateUpdate", "render", "endOfFrame",
                                             "systemsEnd"}));
  trace.clear();
  Destroy(o);
  Frame(0.02);
  ASSERT_GE(trace.size(), 3u);
  // Destroy only marks the object; its last hooks run late in the frame, just before the systems'
  // own end of frame. Only the tail is compared, as the earlier phases are checked above.
  EXPECT_EQ(trace[trace.size() - 3], "OnDisable");
  EXPECT_EQ(trace[trace.size() - 2], "OnDestroy");
  EXPECT_EQ(trace.back(), "systemsEnd");
  engine.RemoveSystem(&sys);
}

TEST_F(FrameOrderTest, FixedStepsFollowGameTimeWithACap) {
  TraceSystem sys;
  engine.AddSystem(&sys);
  auto count = [&] { return std::count(trace.begin(), trace.end(), "physics"); };
  // With the step at 0.02 s, 0.05 s leaves 0.01 s over, and the next 0.01 s completes a third
  // step.
  Frame(0.05);  // 2.5 steps: two now, the half waits
  EXPECT_EQ(count(), 2);
  Frame(0.01);  // 0.5 + 0.5 = one more
  EXPECT_EQ(count(), 3);
  trace.clear();
  engine.clock().SetTimeScale(0);
  Frame(0.1);
  EXPECT_EQ(count(), 0) << "no physics while time stands still";
  engine.clock().SetTimeScale(1);
  trace.clear();
  Frame(5.0);  // a stall: one frame counts at most maximumDeltaTime, and steps are capped
  // An upper bound is enough here, since either the limit on frame time or the cap on steps may
  // bind first.
  EXPECT_LE(count(), engine.clock().maxFixedStepsPerFrame());
  trace.clear();
  Frame(0.02);
  EXPECT_EQ(count(), 1) << "the dropped remainder does not snowball";
  engine.RemoveSystem(&sys);
}

TEST_F(FrameOrderTest, ComponentsMadeDuringUpdateStartNextFrame) {
  struct Spawner : Component {
    VELLABY_COMPONENT(Spawner)
   public:
    bool done = false;
    void Update() override {
      // Without this guard every later Update would make another child and the second frame's
      // trace would not be the first child's alone.
      if (done) return;
      done = true;
      Trace("spawn");
      gameObject()->world().Create("child")->AddComponent<Recorder>();
    }
  };
  Spawn("s")->AddComponent<Spawner>();
  Frame();
  // Made in the middle of Update, the child wakes at once, but its Start and Update wait for the
  // next frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"spawn", "Awake", "OnEnable"}));
  trace.clear();
  Frame();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "Start");
}

TEST_F(FrameOrderTest, ActivationCallsEnableAndDisableAndWakesLateComers) {
  GameObject* parent = Spawn("parent");
  GameObject* child = Spawn("child", parent);
  parent->SetActive(false);
  child->AddComponent<Recorder>();
  EXPECT_TRUE(trace.empty()) << "no Awake on an inactive object";
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"Awake", "OnEnable"}));
  trace.clear();
  child->SetActive(false);
  parent->SetActive(false);  // child already off: nothing more
  parent->SetActive(true);
  // The single OnDisable is from switching the child off. Its own flag stays off, so toggling the
  // parent changes nothing for it.
  EXPECT_EQ(trace, (std::vector<std::string>{"OnDisable"}));
  trace.clear();
  Frame();
  EXPECT_TRUE(trace.empty()) << "an inactive component neither starts nor updates";
  child->SetActive(true);
  Frame();
  // Awake is not repeated. Start comes only now, because the component was inactive during the one
  // frame that has run.
  EXPECT_EQ(trace[0], "OnEnable");
  EXPECT_EQ(trace[1], "Start");
}

TEST_F(FrameOrderTest, MessagesReachEveryListenerAndNeedNoReceiver) {
  struct Hit : Component {
    VELLABY_COMPONENT(Hit)
   public:
    float got = -1;
    int plain = 0;
    Hit() {
      // A listener may take the message's argument or, like OnDamage below, ignore it. Both are
      // registered in the constructor, so they are in place before any hook runs.
      Listen("Fire", [this](const MessageArg& a) { got = ArgFloat(a); });
      Listen("Damage", &Hit::OnDamage);
    }
    void OnDamage() { ++plain; }
  };
  GameObject* o = Spawn("o");
  auto* a = o->AddComponent<Hit>();
  auto* b = o->AddComponent<Hit>();
  SendMessage(o, "Fire", 12.5f);
  SendMessage(o, "Damage");
  // A message without a listener is no error.
  SendMessage(o, "Nobody listens");
  EXPECT_EQ(a->got, 12.5f);
  EXPECT_EQ(b->got, 12.5f);
  EXPECT_EQ(a->plain, 1);
  o->SetActive(false);
  SendMessage(o, "Damage");
  EXPECT_EQ(a->plain, 1) << "inactive objects get no messages";
}

TEST_F(FrameOrderTest, AThrowingHookIsLoggedAndTheFrameGoesOn) {
  struct Bad : Component {
    VELLABY_COMPONENT(Bad)
   public:
    void Update() override { throw std::runtime_error("boom"); }
  };
  Spawn("bad")->AddComponent<Bad>();
  Spawn("good")->AddComponent<Recorder>();
  Frames(2);
  EXPECT_TRUE(log.Contains("Update of Bad on 'bad' threw: boom"));
  // Two frames give two Updates from the good object, although the bad one, made first, threw in
  // both.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Update"), 2);
}

}  // namespace
}  // namespace vellaby::test
