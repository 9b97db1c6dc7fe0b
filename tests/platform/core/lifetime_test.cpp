// Handles, deferred destruction, hierarchy and finding objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/headless.h"

namespace vellaby::test {
namespace {

// Destroy marks an object, its children and its components, and they leave at the end of the
// frame; the tests look at both sides of that moment. Marker counts its OnDestroy calls through a
// pointer to the test's own counter, while Ref handles show whether the thing they named still
// exists. Other tests destroy and create from inside hooks, reuse freed slots, and move objects
// about to see how marks and activation pass down the hierarchy.
struct Marker : Component {
  VELLABY_COMPONENT(Marker)
 public:
  // Points at a counter owned by the test, which must outlive the component; null means the call
  // is not counted.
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
  // Destroying the parent marks the child at once, without a separate call.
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
  // Lookups pass over a marked component right away, although its OnDestroy runs only at the end
  // of the frame.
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
      // Get() gives null once the victim is gone, so a later Update would destroy nothing.
      if (auto* v = victim.Get()) Destroy(v);
      gameObject()->world().Create("spawned");
    }
  };
  struct Counter : Component {
    VELLABY_COMPONENT(Counter)
   public:
    // Update dereferences this unchecked, so it has to be set before the first frame.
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
    // This runs while the end-of-frame destruction is already under way, and adds one more object
    // to it.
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
  // One frame must clear the whole chain: a's OnDestroy marks b, and b's marks c. If newly marked
  // objects were left for the next frame, two would remain here.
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
  // Passing true includes inactive objects; by default only the active one is found.
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
  EXPECT_EQ(FindObjectOfType<Marker>()->gameObject(), on);
}

TEST_F(LifetimeTest, AHandleToAFreedSlotReadsEmptyOnceTheSlotIsReused) {
  GameObject* old = Spawn("old");
  auto* oldMarker = old->AddComponent<Marker>();
  Ref<GameObject> oldRef(old);
  Ref<Marker> oldMarkerRef(oldMarker);
  // The raw ids are kept as well, to check further down that a handle rebuilt from an old id is
  // just as empty as one held all along.
  const HandleId oldId = oldRef.Id(), oldMarkerId = oldMarkerRef.Id();
  Destroy(old);
  Frame();
  // Freed slots are handed out again: the newcomers sit where the old ones were.
  GameObject* fresh = Spawn("fresh");
  auto* freshMarker = fresh->AddComponent<Marker>();
  std::vector<uint32_t> reused{fresh->Handle().index, freshMarker->Handle().index};
  // Which newcomer gets which slot does not matter, so both lists are sorted: freed slots 3 and 4
  // may come back as 4 and 3.
  std::sort(reused.begin(), reused.end());
  std::vector<uint32_t> freed{oldId.index, oldMarkerId.index};
  std::sort(freed.begin(), freed.end());
  // If the slots were not reused, the checks below would pass without testing anything, so the
  // test stops here.
  ASSERT_EQ(reused, freed);
  EXPECT_FALSE(oldRef);
  EXPECT_FALSE(oldMarkerRef);
  EXPECT_EQ(oldRef.Get(), nullptr);
  // The index in this id is in use again, so the lookup must tell the old occupant from the new
  // one by more than the index.
  EXPECT_EQ(Ref<GameObject>::FromId(oldId).Get(), nullptr);
  EXPECT_EQ(Ref<Component>::FromId(oldMarkerId).Get(), nullptr);
  EXPECT_TRUE(Ref<GameObject>(fresh));
  EXPECT_TRUE(Ref<Marker>(freshMarker));
}

// The cases share one world, so each must leave it empty for the next; the frame at the end of the
// loop does that.
TEST_F(LifetimeTest, NothingOnItsWayOutIsFoundHoweverItGotThere) {
  // Each case ends with a Marker that goes at the end of the frame; none may be found before.
  const std::pair<const char*, std::function<void(World&)>> cases[] = {
      {"on a destroyed object", [](World& w) {
         GameObject* o = w.Create("o");
         o->AddComponent<Marker>();
         Destroy(o);
       }},
      {"under a destroyed parent", [](World& w) {
         GameObject* p = w.Create("p");
         w.Create("c", p)->AddComponent<Marker>();
         Destroy(p);
       }},
      {"added after its object was destroyed", [](World& w) {
         GameObject* o = w.Create("o");
         Destroy(o);
         // The object is already marked, so a component added now must count as leaving too.
         o->AddComponent<Marker>();
       }},
      {"made under a parent already destroyed", [](World& w) {
         GameObject* p = w.Create("p");
         Destroy(p);
         w.Create("c", p)->AddComponent<Marker>();
       }},
      {"moved under a parent already destroyed", [](World& w) {
         GameObject* p = w.Create("p");
         GameObject* c = w.Create("c");
         c->AddComponent<Marker>();
         Destroy(p);
         // Here a live object moves under a marked parent and must take on the mark, along with
         // its Marker.
         c->SetParent(p);
       }},
  };
  for (const auto& [what, make] : cases) {
    make(engine.world());
    EXPECT_EQ(FindObjectOfType<Marker>(), nullptr) << what;
    // Even the search that includes inactive objects must skip what is marked.
    EXPECT_TRUE(FindObjectsOfType<Marker>(true).empty()) << what;
    EXPECT_EQ(engine.world().Find("c"), nullptr) << what;
    Frame();
    // An empty world shows that the objects were really destroyed and not just hidden from
    // lookups.
    EXPECT_EQ(engine.world().objectCount(), 0u) << what;
  }
}

TEST_F(LifetimeTest, ActiveInHierarchyFollowsActivationAndReparenting) {
  GameObject* root = Spawn("root");
  GameObject* mid = Spawn("mid", root);
  GameObject* leaf = Spawn("leaf", mid);
  GameObject* offParent = Spawn("offParent");
  offParent->SetActive(false);
  GameObject* stray = Spawn("stray", offParent);
  // Reads the four states afresh on each call, in the order root, mid, leaf, stray.
  auto states = [&] {
    return std::vector<bool>{root->activeInHierarchy(), mid->activeInHierarchy(),
                             leaf->activeInHierarchy(), stray->activeInHierarchy()};
  };
  EXPECT_EQ(states(), (std::vector<bool>{true, true, true, false}));
  root->SetActive(false);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false}));
  mid->SetActive(false);
  root->SetActive(true);
  // Switching root back on does not undo mid's own flag, and leaf stays inactive because mid is
  // above it.
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false, false}));
  leaf->SetParent(root);  // out from under the inactive one
  EXPECT_EQ(states(), (std::vector<bool>{true, false, true, false}));
  stray->SetParent(leaf);
  // stray was never switched off itself; only its parent was. Under an active leaf it becomes
  // active.
  EXPECT_EQ(states(), (std::vector<bool>{true, false, true, true}));
  leaf->SetParent(offParent);
  // stray is now a child of leaf and goes inactive with it under offParent.
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false, false}));
  offParent->SetActive(true);
  EXPECT_EQ(states(), (std::vector<bool>{true, false, true, true}));
}

TEST_F(LifetimeTest, AnObjectCannotBecomeItsOwnDescendant) {
  GameObject* a = Spawn("a");
  GameObject* b = Spawn("b", a);
  // b is already a child of a, so this would close a loop. The call is refused with a log entry
  // and both parent links stay as they were.
  a->SetParent(b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
  EXPECT_TRUE(log.Contains("cannot become a child"));
}

}  // namespace
}  // namespace vellaby::test
