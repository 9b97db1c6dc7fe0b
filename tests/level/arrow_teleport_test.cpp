// The teleport target: the arrow that enters it is used up and the archer in play moves there.
#include "level/arrow_teleport.h"
#include "level/bow_manager.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

class ArrowTeleportTest : public PropsTest {};

TEST_F(ArrowTeleportTest, TheArrowIsUsedUpAndTheArcherStandsWhereTheTargetWas) {
  NoGravity();
  Load(Prefab("teleport", 3, 1) + "," + ArrowAt(-2, 2));  // the ring floats 1 m over its feet
  StartLevel(1);
  GameObject* archer = Spawn("Archer");
  archer->transform().SetPosition({-6, -4, 0});
  gm->SetCurPlayer(archer->AddComponent<BowManager>());
  gm->curArrow_ = 0;
  EXPECT_EQ(PropState("ArrowTeleport"), "waiting");
  SendMessage(ArrowNamed("Arrow")->gameObject(), "Fire", 900.0f);
  RunFor(0.5);
  EXPECT_EQ(archer->transform().position(), (Vec3{3, 1, 0}));
  EXPECT_EQ(Count<ArrowTeleport>(), 0u);
  EXPECT_EQ(ArrowNamed("Arrow"), nullptr);
  EXPECT_EQ(Plays("Teleport"), 1);
  EXPECT_EQ(Plays("Falled"), 1);
  EXPECT_EQ(PropState("ArrowTeleport"), "used");
  EXPECT_EQ(gm->state, GameManager::GameState::Fail) << "a used-up last arrow ends the level";
}

}  // namespace
}  // namespace vellaby::test
