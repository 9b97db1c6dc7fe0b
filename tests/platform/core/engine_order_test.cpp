// Engines may go in any order: the newest one still alive on a thread is its current one, and an
// engine on another thread is never seen (the solver runs one per worker).
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace vellaby::test {
namespace {

/// Notes which engine is current when its object goes.
class TeardownProbe : public Component {
  VELLABY_COMPONENT(TeardownProbe)
 public:
  Engine** seen = nullptr;
  void OnDestroy() override { *seen = Engine::TryCurrent(); }
};

TEST(EngineOrder, DestroyingTheOlderEngineFirstLeavesTheNewerCurrent) {
  auto a = std::make_unique<Engine>();
  EXPECT_EQ(Engine::TryCurrent(), a.get());
  Engine* seenInTeardown = nullptr;
  a->world().Create("probe")->AddComponent<TeardownProbe>()->seen = &seenInTeardown;
  auto b = std::make_unique<Engine>();
  EXPECT_EQ(Engine::TryCurrent(), b.get()) << "the newest is current";

  Engine* older = a.get();
  a.reset();
  EXPECT_EQ(seenInTeardown, older) << "an engine's own teardown sees it as current";
  EXPECT_EQ(Engine::TryCurrent(), b.get()) << "the older one going takes nothing from the newer";
  EXPECT_EQ(&Engine::Current(), b.get());

  b.reset();
  EXPECT_EQ(Engine::TryCurrent(), nullptr) << "no engine left, none is current";
}

TEST(EngineOrder, DestroyingTheNewerEngineFirstGivesCurrentBackToTheOlder) {
  auto a = std::make_unique<Engine>();
  auto b = std::make_unique<Engine>();
  b.reset();
  EXPECT_EQ(Engine::TryCurrent(), a.get());
  a.reset();
  EXPECT_EQ(Engine::TryCurrent(), nullptr);
}

TEST(EngineOrder, TwoThreadsEachSeeTheirOwnEngine) {
  // Both engines are alive together: each thread checks after the other has made its engine, and
  // destroys its own only once the other has checked too.
  std::latch made(2), checked(2);
  Engine* seen[2] = {nullptr, nullptr};
  Engine* own[2] = {nullptr, nullptr};
  auto worker = [&](int i) {
    Engine engine;
    own[i] = &engine;
    made.arrive_and_wait();
    seen[i] = Engine::TryCurrent();
    checked.arrive_and_wait();
  };
  std::thread t0(worker, 0), t1(worker, 1);
  t0.join();
  t1.join();
  EXPECT_EQ(seen[0], own[0]);
  EXPECT_EQ(seen[1], own[1]);
  EXPECT_NE(own[0], own[1]);
  EXPECT_EQ(Engine::TryCurrent(), nullptr) << "neither thread's engine is this thread's";
}

}  // namespace
}  // namespace vellaby::test
