// Sheep: grazing until shot, then running at its speed for good; a second arrow only bleats.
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
      EXPECT_TRUE(sheep->hited);
      EXPECT_NEAR(sheep->transform().position().x - x, speed, 0.05f) << "one speed, not faster";
      EXPECT_TRUE(anim->IsInState(0, "Run"));
      EXPECT_EQ(Plays("Sheep"), bleats + shot);
      EXPECT_EQ(PropState("Sheep"), "running");
    }
    Destroy(sheep->gameObject());
    Frame();
  }
}

}  // namespace
}  // namespace vellaby::test
