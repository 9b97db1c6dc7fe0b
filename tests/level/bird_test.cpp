// Birds: the turn within a tenth of a metre of an end, the flip one step later, the drop with
// the arrow that shot it, and the landing on the ground through everything else.
#include "level/bird.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

class BirdTest : public PropsTest {};

TEST_F(BirdTest, ItTurnsOnceCloserThanATenthToAnEndAndFlipsOnTheNextStep) {
  struct Case {
    const char* what;
    float start;
    bool right;
    int stepsToTurn;
  };
  // Ends at x = -3 and x = 1; a step is 2 m/s x 0.02 s = 0.04 m.
  for (Case c : {Case{"0.11 short after one step: on; 0.07 after two: turns", 0.85f, true, 2},
                 Case{"0.09 short after one step", 0.87f, true, 1},
                 Case{"landing on the end", 0.98f, true, 1},
                 Case{"0.08 short after three steps", 0.80f, true, 3},
                 Case{"heading for pos1", -2.87f, false, 1}}) {
    SCOPED_TRACE(c.what);
    GameObject* a = Spawn("pos1");
    a->transform().SetPosition({-3, 0, 0});
    GameObject* b = Spawn("pos2");
    b->transform().SetPosition({1, 0, 0});
    auto* bird = Spawn("Bird")->AddComponent<Bird>();
    bird->pos1 = a;
    bird->pos2 = b;
    bird->MoveRight = c.right;
    bird->transform().SetPosition({c.start, 0, 0});
    const float sign = c.right ? -1.0f : 1.0f;  // the art faces left: heading right is mirrored
    for (int i = 1; i <= c.stepsToTurn; ++i) {
      bird->FixedUpdate();
      EXPECT_EQ(bird->MoveRight, i < c.stepsToTurn ? c.right : !c.right) << "step " << i;
      EXPECT_EQ(bird->transform().localScale().x, sign) << "step " << i << ": not flipped yet";
    }
    const float atTurn = bird->transform().position().x;
    bird->FixedUpdate();
    EXPECT_EQ(bird->transform().localScale().x, -sign) << "flipped the step after the turn";
    EXPECT_NEAR(bird->transform().position().x, atTurn + sign * 0.04f, 1e-5f) << "and on its way back";
    for (GameObject* o : {a, b, bird->gameObject()}) Destroy(o);
    Frame();
  }
}

TEST_F(BirdTest, AShotBirdStopsAndDropsWithTheArrowInIt) {
  Load(Prefab("bird", 1, 0, R"("overrides": {"pos1": {"position": [-8, 0]}, "pos2": {"position": [8, 0]}})") +
       "," + ArrowAt(-2, 0));
  StartLevel(1);
  auto* bird = FindObjectOfType<Bird>();
  Arrow* arrow = ArrowNamed("Arrow");
  SendMessage(arrow->gameObject(), "Fire", 900.0f);
  RunFor(0.2);
  ASSERT_TRUE(bird->isDead);
  EXPECT_EQ(&arrow->transform().parent()->gameObject(), bird->gameObject()) << "stuck in the bird";
  EXPECT_TRUE(bird->gameObject()->GetComponent<Collider2D>()->sceneryOnly()) << "out of play";
  EXPECT_FALSE(bird->gameObject()->GetComponent<Animator>()->enabled());
  EXPECT_EQ(Plays("bird"), 1);
  EXPECT_EQ(Plays("ObstacleHit"), 0) << "an animal makes no thud";
  EXPECT_EQ(PropState("Bird"), "shot");
  const Vec3 shotAt = bird->transform().position();
  RunFor(0.6);
  EXPECT_FALSE(bird->enabled());
  EXPECT_EQ(bird->gameObject()->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_LT(bird->transform().position().y, shotAt.y - 0.5f) << "it falls";
  EXPECT_NEAR(bird->transform().position().x, shotAt.x, 0.01f) << "and patrols no more";
  EXPECT_LT(arrow->transform().position().y, shotAt.y - 0.5f) << "with the arrow";
}

TEST_F(BirdTest, AShotBirdFallsThroughWhatIsInPlayAndComesToRestOnTheGround) {
  // A floor with its top at y = -3.5, a loose block under the bird held up without gravity, a
  // rope piece on the way down.
  Load(Wall("Floor", 0, -4, 20, 1) + "," +
       Prefab("bird", 0, 2, R"("overrides": {"pos1": {"position": [-8, 0]}, "pos2": {"position": [8, 0]}})") +
       "," + R"({"name": "Block", "position": [0, -1], "components": [
         {"type": "Rigidbody2D", "mass": 1, "gravityScale": 0}, {"type": "BoxCollider2D", "size": [1, 0.4]}]})" +
       "," + Character("Girl", 0, 0.5f) + "," + ArrowAt(-4, -3.18f));
  StartLevel(1);
  auto* bird = FindObjectOfType<Bird>();
  SendMessage(bird->gameObject(), "Damage");
  RunFor(2.5);
  auto* body = bird->gameObject()->GetComponent<Rigidbody2D>();
  // The circle of 0.3 sits 0.02 below the bird's position.
  EXPECT_NEAR(bird->transform().position().y, -3.5f + 0.3f + 0.02f, 0.03f) << "on the floor, not through it";
  EXPECT_NEAR(body->velocity().Length(), 0, 0.05f) << "at rest";
  EXPECT_EQ(engine.world().Find("Block")->GetComponent<Rigidbody2D>()->velocity().Length(), 0.0f)
      << "passed through the block";
  EXPECT_TRUE(engine.world().Find("seg")->GetComponent<HingeJoint2D>()->enabled()) << "the rope holds";

  // An arrow shot at the fallen bird flies on through it.
  const Vec3 restsAt = bird->transform().position();
  Arrow* arrow = ArrowNamed("Arrow");
  SendMessage(arrow->gameObject(), "Fire", 900.0f);
  RunFor(0.3);
  EXPECT_GT(arrow->transform().position().x, restsAt.x + 1) << "not stopped by the bird";
  EXPECT_NE(arrow->transform().parent(), &bird->transform());
  EXPECT_EQ(Plays("bird"), 1) << "hit once only";
  EXPECT_NEAR(bird->transform().position().x, restsAt.x, 1e-4f);
}

}  // namespace
}  // namespace vellaby::test
