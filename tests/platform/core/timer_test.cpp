// Delayed calls in game time and real time, tied to their host.
#include <gtest/gtest.h>

#include "platform/core/timer.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

// Schedules labelled callbacks on a host component, advances the headless engine with RunFor, and
// reads from the shared list ran which callbacks fired and in what order. The bare component
// exists only to own the timers, so that destroying or deactivating its object can be tested.
struct Host : Component {
  VELLABY_COMPONENT(Host)
};

class TimerTest : public HeadlessTest {
 protected:
  Host* host = Spawn("host")->AddComponent<Host>();
  std::vector<std::string> ran;
  auto Note(std::string s) {
    return [this, s] { ran.push_back(s); };
  }
};

TEST_F(TimerTest, GameTimeDelayWaitsOutAPause) {
  Timer::Schedule(host, 2.0f, Note("task"), Note("before"));
  EXPECT_EQ(ran, (std::vector<std::string>{"before"})) << "the first step runs inside the call";
  EXPECT_EQ(Timer::LastHost(), host);
  RunFor(0.5);
  engine.clock().SetTimeScale(0);  // the pause dialog opens
  RunFor(10);
  EXPECT_EQ(ran.size(), 1u);
  engine.clock().SetTimeScale(1);
  // Game time is now 0.5 + 1.4 = 1.9, short of 2.0, as the ten paused seconds add nothing; the
  // next 0.2 passes it.
  RunFor(1.4);
  EXPECT_EQ(ran.size(), 1u);
  RunFor(0.2);
  EXPECT_EQ(ran, (std::vector<std::string>{"before", "task"}));
}

TEST_F(TimerTest, RealTimeDelayRunsWhileTimeStandsStill) {
  engine.clock().SetTimeScale(0);
  // The last argument selects real time; at time scale 0 a game-time delay would never end.
  Timer::Schedule(host, 0.5f, Note("real"), {}, true);
  RunFor(0.55);
  EXPECT_EQ(ran, (std::vector<std::string>{"real"}));
}

TEST_F(TimerTest, ADestroyedOrDeactivatedHostDropsThePendingStep) {
  Timer::Schedule(host, 0.5f, Note("never"), Note("before"));
  Destroy(host->gameObject());
  RunFor(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"before"}));

  Host* other = Spawn("other")->AddComponent<Host>();
  Timer::Schedule(other, 0.5f, Note("never"));
  // Switched off and on with no time run between, so the deactivation itself must drop the step.
  other->gameObject()->SetActive(false);
  other->gameObject()->SetActive(true);
  RunFor(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"before"})) << "it does not come back on activation";
}

TEST_F(TimerTest, RequestsRunInTheOrderTheirDelaysEnd) {
  // The longer delay is requested first, so the expected order cannot come from the order of the
  // calls.
  Timer::Schedule(host, 0.5f, Note("0.5"));
  Timer::Schedule(host, 0.1f, Note("0.1"));
  Timer::Schedule(host, 0.3f, {});  // an empty task is fine
  RunFor(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"0.1", "0.5"}));
}

}  // namespace
}  // namespace vellaby::test
