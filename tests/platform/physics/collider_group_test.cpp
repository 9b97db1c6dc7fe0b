// Collision groups: colliders that share a negative group pass one another and still meet
// everything else; a scenery-only collider meets fixed scenery and nothing else.

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace vellaby::test {
namespace {

// Groups -1 and -1 pass, while 0 and 0, -1 and 0, and -1 and -2 all meet.
TEST_F(PhysicsTest, CollidersOfOneNegativeGroupPassOneAnotherButNotTheRest) {
  struct Case {
    const char* what;
    int moverGroup, standGroup;
    bool meet;
  };
  for (Case c : {Case{"both in group -1", -1, -1, false}, Case{"no group", 0, 0, true},
                 Case{"only the mover in the group", -1, 0, true},
                 Case{"different negative groups", -1, -2, true}}) {
    SCOPED_TRACE(c.what);
    GameObject* stand = Body("Stand", {0, 0}, RigidbodyType2D::Kinematic);
    Box(stand, {0.6f, 0.06f})->SetGroup(c.standGroup);
    auto* probe = stand->AddComponent<ContactProbe>();
    GameObject* mover = Arrow({-2, 0}, 20);
    mover->GetComponent<BoxCollider2D>()->SetGroup(c.moverGroup);
    // Fifteen steps are 0.3 s, so an unhindered arrow flies 6 units, from x = -2 to 4. A blocked
    // one is stopped near x = -0.4, where its tip meets the stand's left edge, so x > 1 tells the
    // two apart.
    Steps(15);
    EXPECT_EQ(probe->collisions.size(), c.meet ? 1u : 0u);
    EXPECT_EQ(mover->transform().position().x > 1, !c.meet) << "passed through";
    // The next case builds at the same two spots, so the old pair is destroyed and a frame is run
    // first.
    Destroy(stand);
    Destroy(mover);
    Frame();
  }
}

TEST_F(PhysicsTest, AGroupSetOnAColliderInTheWorldTakesEffect) {
  GameObject* stand = Body("Stand", {0, 0}, RigidbodyType2D::Kinematic);
  BoxCollider2D* box = Box(stand, {0.6f, 0.06f});
  GameObject* mover = Arrow({-2, 0}, 20);
  // One step puts both colliders into the simulation and moves the arrow 0.4 units, to x = -1.6.
  // It is still short of the stand, so the groups change before the two could touch.
  Steps(1);
  box->SetGroup(-1);
  mover->GetComponent<BoxCollider2D>()->SetGroup(-1);
  Steps(15);
  EXPECT_GT(mover->transform().position().x, 1);
}

TEST_F(PhysicsTest, ASceneryOnlyColliderDropsThroughBodiesAndTriggersOntoTheScenery) {
  GameObject* floor = Spawn("Floor");  // fixed scenery: no body of its own, its top at y = 0
  floor->transform().SetPosition({0, -0.5f});
  Box(floor, {6, 1});
  Box(Body("Ledge", {0, 1}, RigidbodyType2D::Kinematic), {2, 0.2f});
  GameObject* gate = Body("Gate", {0, 0.6f}, RigidbodyType2D::Kinematic);
  Box(gate, {2, 0.2f}, true);
  auto* gateProbe = gate->AddComponent<ContactProbe>();
  GameObject* crate = Body("Crate", {0, 1.6f}, RigidbodyType2D::Dynamic);
  BoxCollider2D* box = Box(crate, {0.4f, 0.4f});
  Steps(60);
  // The ledge's top is at 1 + 0.1 and the crate's half height is 0.2, which gives 1.3.
  ASSERT_NEAR(crate->transform().position().y, 1.3f, 0.02f) << "resting on the ledge";
  // The crate already rests on the ledge, so the switch has to end a standing contact as well as
  // prevent new ones.
  box->SetSceneryOnly(true);
  Steps(60);
  EXPECT_NEAR(crate->transform().position().y, 0.2f, 0.02f) << "through the ledge, onto the floor";
  EXPECT_EQ(gateProbe->TriggersFrom("Crate"), 0) << "the trigger on the way never heard of it";

  // A body made static counts as scenery too.
  Box(Body("Plank", {3, 0.6f}, RigidbodyType2D::Static), {1, 0.2f});
  GameObject* drop = Body("Drop", {3, 1.5f}, RigidbodyType2D::Dynamic);
  Box(drop, {0.4f, 0.4f})->SetSceneryOnly(true);
  Steps(60);
  // The plank's top is at 0.7 and half the box is 0.2, which gives 0.9.
  EXPECT_NEAR(drop->transform().position().y, 0.9f, 0.02f);
}

}  // namespace
}  // namespace vellaby::test
