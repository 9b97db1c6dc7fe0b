// Collision groups: colliders that share a negative group pass one another and still meet
// everything else.

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace vellaby::test {
namespace {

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
    Steps(15);
    EXPECT_EQ(probe->collisions.size(), c.meet ? 1u : 0u);
    EXPECT_EQ(mover->transform().position().x > 1, !c.meet) << "passed through";
    Destroy(stand);
    Destroy(mover);
    Frame();
  }
}

TEST_F(PhysicsTest, AGroupSetOnAColliderInTheWorldTakesEffect) {
  GameObject* stand = Body("Stand", {0, 0}, RigidbodyType2D::Kinematic);
  BoxCollider2D* box = Box(stand, {0.6f, 0.06f});
  GameObject* mover = Arrow({-2, 0}, 20);
  Steps(1);
  box->SetGroup(-1);
  mover->GetComponent<BoxCollider2D>()->SetGroup(-1);
  Steps(15);
  EXPECT_GT(mover->transform().position().x, 1);
}

}  // namespace
}  // namespace vellaby::test
