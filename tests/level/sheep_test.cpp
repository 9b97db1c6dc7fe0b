// Sheep: grazing until shot, then running at its speed for good; a second arrow only bleats; a
// sheep that has run out of the camera's view is gone from the level.
#include "level/sheep.h"
#include "platform/anim/animator.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

class SheepTest : public PropsTest {};

TEST_F(SheepTest, AShotSheepRunsAtItsSpeedAndASecondShotOnlyBleats) {
  for (float speed : {3.0f, -3.0f}) {
    SCOPED_TRACE(speed);
    Load(Prefab("sheep", 0, 0, R"("overrides": {"Sheep": {"moveSpeed": )" + Num(speed) + "}}"));
    auto* sheep = FindObjectOfType<Sheep>();
    auto* anim = sheep->gameObject()->GetComponent<Animator>();
    const int bleats = Plays("Sheep");
    RunFor(1);
    EXPECT_EQ(sheep->transform().position().x, 0.0f) << "grazing";
    EXPECT_TRUE(anim->IsInState(0, "Idle"));
    EXPECT_EQ(PropState("Sheep"), "idle");
    for (int shot = 1; shot <= 2; ++shot) {
      SCOPED_TRACE(shot);
      const float x = sheep->transform().position().x;
      SendMessage(sheep->gameObject(), "Damage");
      RunFor(1);
      EXPECT_TRUE(sheep->wasHit);
      EXPECT_NEAR(sheep->transform().position().x - x, speed, 0.05f) << "one speed, not faster";
      EXPECT_TRUE(anim->IsInState(0, "Run"));
      EXPECT_EQ(Plays("Sheep"), bleats + shot);
      EXPECT_EQ(PropState("Sheep"), "running");
    }
    Destroy(sheep->gameObject());
    Frame();
  }
}

TEST_F(SheepTest, ARunningSheepIsGoneOnceWhollyOutOfViewOnTheSideItRunsTo) {
  // The camera shows 19.2 by 10.8 around (1, 0): its edges are at x = -8.6 and x = 10.6.
  Load(R"({"name": "Main Camera", "tag": "MainCamera", "position": [1, 0],
           "components": [{"type": "Camera", "orthographicSize": 5.4}]})");
  struct Case {
    const char* what;
    float x, speed;
    double stillThereAt, goneBy;  // seconds after the shot
  };
  for (Case c : {Case{"right, from inside the view", 8, 3, 0.5, 1.5},
                 Case{"left, from inside the view", -6, -3, 0.5, 1.5},
                 Case{"right, from out of view on the left: runs in and across", -12, 3, 6.5, 8.5}}) {
    SCOPED_TRACE(c.what);
    Load(Prefab("sheep", c.x, -2, R"("overrides": {"Sheep": {"moveSpeed": )" + Num(c.speed) + "}}"));
    auto* sheep = FindObjectOfType<Sheep>();
    SendMessage(sheep->gameObject(), "Damage");
    RunFor(c.stillThereAt);
    ASSERT_EQ(Count<Sheep>(), 1u) << "some of it still shows";
    EXPECT_EQ(PropState("Sheep"), "running");
    RunFor(c.goneBy - c.stillThereAt);
    EXPECT_EQ(Count<Sheep>(), 0u) << "not run for ever off the level";
    EXPECT_EQ(PropState("Sheep"), "ran off");
  }
}

}  // namespace
}  // namespace vellaby::test
