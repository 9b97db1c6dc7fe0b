// The props board of the state dump: a prop that is gone keeps its last state, a blast that is
// gone leaves it, one switched off is out of play, and a scene that is unloaded takes its props
// with it.
#include "level/explosion_2d.h"
#include "level/tnt_bomb.h"
#include "props_fixture.h"

namespace vellaby::test {
namespace {

class LevelPropsTest : public PropsTest {};

TEST_F(LevelPropsTest, GoneKeepsItsLastStateABlastLeavesOffIsLeftOutAndUnloadedIsForgotten) {
  LoadSceneJson(R"({"objects": [)" + Prefab("tnt_bomb", 0, 0, R"("name": "TNT A")") + "," +
                Prefab("sheep", 4, 0) + "," + Prefab("wind_mill", 8, 0) + "]}");
  auto& board = engine.Service<LevelProps>();
  EXPECT_EQ(board.Dump(), Json::parse(R"([{"name": "TNT A", "kind": "TNTBomb", "state": "armed"},
                                          {"name": "Sheep", "kind": "Sheep", "state": "idle"},
                                          {"name": "sails", "kind": "WindMill", "state": "turning"}])"));
  FindObjectOfType<TNTBomb>()->Damage();
  engine.world().Find("Sheep")->SetActive(false);
  Frames(2);
  ASSERT_EQ(Count<TNTBomb>(), 0u);
  const Json after = board.Dump();
  ASSERT_EQ(after.size(), 3u) << after.dump();
  EXPECT_EQ(after[0], Json::parse(R"({"name": "TNT A", "kind": "TNTBomb", "state": "exploded"})"));
  EXPECT_EQ(after[1]["kind"], "WindMill");
  EXPECT_EQ(after[2]["kind"], "Explosion2D") << "the blast the bomb left";
  RunFor(0.5);
  EXPECT_EQ(board.Dump()[2]["state"], "spent");
  RunFor(0.5);
  ASSERT_EQ(Count<Explosion2D>(), 0u) << "the blast's template has removed it";
  EXPECT_EQ(board.Dump(), Json::parse(R"([{"name": "TNT A", "kind": "TNTBomb", "state": "exploded"},
                                          {"name": "sails", "kind": "WindMill", "state": "turning"}])"))
      << "a blast that is gone is not listed as spent";

  LoadSceneJson(R"({"objects": [)" + Prefab("teleport", 0, 0) + "]}");
  EXPECT_EQ(board.Dump(), Json::parse(R"([{"name": "Teleport", "kind": "ArrowTeleport", "state": "waiting"}])"));
}

}  // namespace
}  // namespace vellaby::test
