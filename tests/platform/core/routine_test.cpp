// Routines: game time against real time, and routines ending with their host.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace vellaby::test {
namespace {

// A host component offers small routines that wait in different ways and note in a list when they
// get past the wait. The tests start them, let frames or seconds go by, and compare the list,
// whose order shows which finished first. They also switch off, destroy or stop the host midway to
// check that its waiting routines are dropped for good.
struct Host : Component {
  VELLABY_COMPONENT(Host)
 public:
  std::vector<std::string> done;
  bool flag = false;

  // The tag is taken by value, so the routine holds its own copy while it waits; a reference to a
  // temporary would dangle after the first wait.
  Routine Game(float s, std::string tag) {
    co_await WaitSeconds(s);
    done.push_back(tag);
  }
  Routine Real(float s, std::string tag) {
    co_await WaitRealSeconds(s);
    done.push_back(tag);
  }
  Routine Until() {
    co_await WaitUntil([this] { return flag; });
    done.push_back("until");
  }
  Routine Inner() {
    co_await NextFrame();
    done.push_back("inner");
  }
  Routine Outer() {
    done.push_back("outer-start");
    // Outer resumes only when Inner has run to its end, so "inner" comes before "outer-end".
    co_await Inner();
    done.push_back("outer-end");
  }
  Routine StopsItself() {
    done.push_back("before");
    // Stopping from inside does not cut the routine off on the spot; it runs on to its next wait
    // and is not resumed from there.
    StopAllRoutines();
    co_await NextFrame();
    done.push_back("never");
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("broken routine");
  }
};

class RoutineTest : public HeadlessTest {
 protected:
  // Made by the member initialiser, after the base fixture is built, so each test starts with a
  // fresh host.
  Host* host = Spawn("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, GameTimeStandsStillAtTimeScaleZeroRealTimeDoesNot) {
  host->StartRoutine(host->Game(1.0f, "game"));
  host->StartRoutine(host->Real(1.0f, "real"));
  RunFor(0.5);
  engine.clock().SetTimeScale(0);
  RunFor(1.0);
  // Real time has reached 1.5 s, but game time stopped at 0.5 s. The 0.45 s below brings it to
  // 0.95 s, still short, and the last 0.1 s takes it past 1.
  EXPECT_EQ(host->done, (std::vector<std::string>{"real"}));
  engine.clock().SetTimeScale(1);
  RunFor(0.45);
  EXPECT_EQ(host->done.size(), 1u) << "half a second of game time is still owed";
  RunFor(0.1);
  EXPECT_EQ(host->done, (std::vector<std::string>{"real", "game"}));
}

TEST_F(RoutineTest, ShorterWaitsFinishFirstAndZeroWaitsANextFrame) {
  // Started longest first, so finishing in start order would fail the test.
  host->StartRoutine(host->Game(0.5f, "half"));
  host->StartRoutine(host->Game(0.1f, "tenth"));
  host->StartRoutine(host->Game(0.0f, "zero"));
  EXPECT_TRUE(host->done.empty()) << "never in the frame it was started";
  Frame();
  EXPECT_EQ(host->done, (std::vector<std::string>{"zero"}));
  RunFor(1.0);
  EXPECT_EQ(host->done, (std::vector<std::string>{"zero", "tenth", "half"}));
}

TEST_F(RoutineTest, RoutinesAreDroppedWithTheirHost) {
  host->StartRoutine(host->Game(0.2f, "a"));
  host->gameObject()->SetActive(false);
  // The routine is gone as soon as the host goes inactive, before any frame runs.
  EXPECT_EQ(engine.routines().CountFor(host->Handle()), 0u);
  host->gameObject()->SetActive(true);
  RunFor(0.5);
  EXPECT_TRUE(host->done.empty()) << "a dropped routine does not come back";

  host->StartRoutine(host->Game(0.2f, "b"));
  Destroy(host->gameObject());
  RunFor(0.5);
  EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineTest, StartOnAnInactiveHostIsRefused) {
  host->gameObject()->SetActive(false);
  // An id of 0 means that no routine was started.
  EXPECT_EQ(host->StartRoutine(host->Game(0.1f, "x")), 0u);
  EXPECT_TRUE(log.Contains("was not started"));
}

TEST_F(RoutineTest, StopAllAndStopOne) {
  RoutineId a = host->StartRoutine(host->Game(0.1f, "a"));
  host->StartRoutine(host->Game(0.1f, "b"));
  host->StopRoutine(a);
  RunFor(0.3);
  EXPECT_EQ(host->done, (std::vector<std::string>{"b"}));
  host->StartRoutine(host->Game(0.1f, "c"));
  host->StopAllRoutines();
  RunFor(0.3);
  EXPECT_EQ(host->done, (std::vector<std::string>{"b"}));
}

TEST_F(RoutineTest, WaitUntilNestedRoutinesAndSelfStop) {
  host->StartRoutine(host->Until());
  host->StartRoutine(host->Outer());
  // StartRoutine runs the routine up to its first wait at once, so the first entry is there before
  // any frame.
  EXPECT_EQ(host->done, (std::vector<std::string>{"outer-start"}));
  Frames(2);
  EXPECT_EQ(host->done, (std::vector<std::string>{"outer-start", "inner", "outer-end"}));
  host->flag = true;
  Frame();
  EXPECT_EQ(host->done.back(), "until");

  host->done.clear();
  host->StartRoutine(host->StopsItself());
  Frames(2);
  EXPECT_EQ(host->done, (std::vector<std::string>{"before"}));
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  host->StartRoutine(host->Throws());
  host->StartRoutine(host->Game(0.1f, "fine"));
  RunFor(0.3);
  EXPECT_TRUE(log.Contains("broken routine"));
  EXPECT_EQ(host->done, (std::vector<std::string>{"fine"}));
  // The routine that threw is removed just like the one that finished.
  EXPECT_EQ(engine.routines().Count(), 0u);
}

}  // namespace
}  // namespace vellaby::test
