// Birds: the turn within a tenth of a metre of an end, the flip one step later, and the drop
// with the arrow that shot it.
#include "level/bird.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider_2d.h"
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
  EXPECT_FALSE(bird->gameObject()->GetComponent<Collider2D>()->enabled());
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

}  // namespace
}  // namespace vellaby::test
