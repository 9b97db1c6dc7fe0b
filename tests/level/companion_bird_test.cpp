// The companion bird: rises with the pull while the bow is drawn, holds while the shot leaves,
// glides back and settles exactly where it started.
#include "level/companion_bird.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

class ChacBirdTest : public PropsTest {};

TEST_F(ChacBirdTest, ItRisesWithThePullAndSettlesExactlyWhereItStarted) {
  // Placed as the levels place it: a child of a (here mirrored) archer, in its local units. The
  // bow itself stands still; the test plays its part.
  Load(R"({"id": "archer", "name": "Archer", "position": [-5, -3], "scale": [-1.25, 1.25],
    "components": [{"type": "BowManager", "enabled": false}],
    "children": [{"prefab": "prefabs/level/chac_bird.json", "position": [-0.1, 1.5],
                  "overrides": {"CompanionBird": {"chac": "archer", "moveSpeed": 0.05}}}]})");
  auto* chac = FindObjectOfType<CompanionBird>();
  BowManager* bow = chac->chac.Get();
  ASSERT_NE(bow, nullptr);
  GameObject* bird = chac->gameObject();
  auto* anim = bird->GetComponent<Animator>();
  const Vec3 start{-0.1f, 1.5f, 0};
  Frame();
  auto y = [&] { return bird->transform().localPosition().y; };
  EXPECT_TRUE(chac->Resting());
  EXPECT_TRUE(anim->IsInState(0, "Rest"));

  bow->isDragging = true;
  bow->distance = 0.406f;  // rises to 5 x 0.406 = 2.03 above the start, 0.05 a frame
  Frames(10);
  EXPECT_NEAR(y(), 1.5f + 0.5f, 1e-4f);
  EXPECT_TRUE(chac->FlyingUp());
  EXPECT_FALSE(chac->Resting());
  EXPECT_TRUE(anim->GetBool("FlyingUP"));
  EXPECT_TRUE(anim->IsInState(0, "FlyUp"));
  EXPECT_EQ(PropState("CompanionBird"), "flying up");
  Frames(40);
  EXPECT_NEAR(y(), 1.5f + 2.03f, 1e-4f) << "no higher than the pull says";

  bow->isDragging = false;
  bow->isFiring_ = true;
  Frames(5);
  EXPECT_NEAR(y(), 1.5f + 2.03f, 1e-4f) << "holds while the shot leaves";

  bow->isFiring_ = false;
  Frames(19);  // 0.1 a frame back down: 0.13 short of the start
  EXPECT_FALSE(chac->Resting());
  EXPECT_FALSE(chac->FlyingUp());
  EXPECT_TRUE(anim->IsInState(0, "Fly"));
  EXPECT_EQ(PropState("CompanionBird"), "returning");
  Frame();  // 0.03 short: near enough to settle
  EXPECT_TRUE(chac->Resting());
  EXPECT_EQ(bird->transform().localPosition(), start) << "exactly at the start";
  EXPECT_TRUE(anim->GetBool("Rest"));
  EXPECT_TRUE(anim->IsInState(0, "Rest"));
  EXPECT_EQ(PropState("CompanionBird"), "resting");
}

}  // namespace
}  // namespace vellaby::test
