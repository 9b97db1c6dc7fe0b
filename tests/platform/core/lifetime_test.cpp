// Handles, deferred destruction, hierarchy and finding objects.
#include <gtest/gtest.h>

#include "support/headless.h"

namespace vellaby::test {
namespace {

struct Marker : Component {
  VELLABY_COMPONENT(Marker)
 public:
  int* destroyed = nullptr;
  void OnDestroy() override {
    if (destroyed) ++*destroyed;
  }
};

using LifetimeTest = HeadlessTest;

TEST_F(LifetimeTest, DestroyWaitsForTheEndOfTheFrameThenHandlesReadEmpty) {
  GameObject* parent = Spawn("parent");
  GameObject* child = Spawn("child", parent);
  int destroyed = 0;
  child->AddComponent<Marker>()->destroyed = &destroyed;
  Ref<GameObject> p(parent), c(child);
  Ref<Marker> m(child->GetComponent<Marker>());

  Destroy(parent);
  EXPECT_TRUE(p && c && m) << "still there for the rest of the frame";
  EXPECT_TRUE(parent->IsDestroying() && child->IsDestroying());
  EXPECT_EQ(FindObjectOfType<Marker>(), nullptr) << "but no longer found";
  Frame();
  EXPECT_FALSE(p);
  EXPECT_FALSE(c);
  EXPECT_FALSE(m);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(engine.world().objectCount(), 0u);

  // A new object in the freed slot is not mistaken for the old one.
  GameObject* fresh = Spawn("fresh");
  EXPECT_FALSE(p);
  EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(LifetimeTest, DestroyingAComponentLeavesItsObject) {
  GameObject* o = Spawn("o");
  int destroyed = 0;
  o->AddComponent<Marker>()->destroyed = &destroyed;
  Destroy(o->GetComponent<Marker>());
  EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
  Frame();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(Ref<GameObject>(o));
  EXPECT_TRUE(o->components().empty());
}

TEST_F(LifetimeTest, HandlersMayDestroyAndCreateWhileTheFrameWalksObjects) {
  struct Killer : Component {
    VELLABY_COMPONENT(Killer)
   public:
    Ref<GameObject> victim;
    void Update() override {
      if (auto* v = victim.Get()) Destroy(v);
      gameObject()->world().Create("spawned");
    }
  };
  struct Counter : Component {
    VELLABY_COMPONENT(Counter)
   public:
    int* updates = nullptr;
    void Update() override { ++*updates; }
  };
  GameObject* a = Spawn("a");
  GameObject* b = Spawn("b");
  int updates = 0;
  b->AddComponent<Counter>()->updates = &updates;
  a->AddComponent<Killer>()->victim = b;
  Frame();
  EXPECT_EQ(updates, 1) << "destroyed this frame, still updated this frame";
  EXPECT_EQ(engine.world().Find("b"), nullptr);
  EXPECT_NE(engine.world().Find("spawned"), nullptr);
}

TEST_F(LifetimeTest, OnDestroyMayDestroyMore) {
  struct Chain : Component {
    VELLABY_COMPONENT(Chain)
   public:
    Ref<GameObject> next;
    void OnDestroy() override {
      if (auto* n = next.Get()) Destroy(n);
    }
  };
  GameObject* a = Spawn("a");
  GameObject* b = Spawn("b");
  GameObject* c = Spawn("c");
  a->AddComponent<Chain>()->next = b;
  b->AddComponent<Chain>()->next = c;
  Destroy(a);
  Frame();
  EXPECT_EQ(engine.world().objectCount(), 0u);
}

TEST_F(LifetimeTest, FindObjectsOfTypeSeesActiveOnesUnlessAskedForAll) {
  GameObject* on = Spawn("on");
  GameObject* off = Spawn("off");
  on->AddComponent<Marker>();
  off->AddComponent<Marker>();
  off->SetActive(false);
  EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
  EXPECT_EQ(FindObjectOfType<Marker>()->gameObject(), on);
}

TEST_F(LifetimeTest, AnObjectCannotBecomeItsOwnDescendant) {
  GameObject* a = Spawn("a");
  GameObject* b = Spawn("b", a);
  a->SetParent(b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
  EXPECT_TRUE(log.Contains("cannot become a child"));
}

}  // namespace
}  // namespace vellaby::test
