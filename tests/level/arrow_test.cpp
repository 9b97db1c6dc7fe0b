// Arrows in flight: facing, rope cuts, sticking into what they hit, rope guards.
#include "level/arrow.h"
#include "level_fixture.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/physics_world.h"

namespace vellaby::test {
namespace {

// Builds its scenes from JSON strings, so each test spells out the exact geometry the arrow meets.
// The helpers return comma-free fragments; a test joins them with commas and passes the result to
// Load.
class ArrowTest : public LevelTest {
 protected:
  // Without gravity a shot keeps the height it was fired at, so targets only need to lie on the
  // arrow's line.
  ArrowTest() { engine.Service<PhysicsWorld>().SetGravity({0, 0}); }

  /// A character whose rope pieces lie along y = 0 at `xs` (kinematic, so they stay put).
  std::string Character(const std::string& id, std::vector<float> xs) {
    std::string segs;
    for (size_t i = 0; i < xs.size(); ++i) {
      // The id carries the character's own id to stay unique when two characters share a scene;
      // the name is "seg" for every piece.
      std::string sid = id + "_seg" + std::to_string(i);
      segs += std::string(i ? "," : "") + R"({"id": ")" + sid + R"(", "name": "seg", "tag": "Rope",
        "position": [)" + std::to_string(xs[i]) + R"(, 0], "components": [
          {"type": "Rigidbody2D", "bodyType": "Kinematic"},
          {"type": "BoxCollider2D", "isTrigger": true, "size": [0.14, 0.25]},
          {"type": "HingeJoint2D"}]})";
    }
    // The pieces sit exactly two levels below the character, under "rope". CutsOf climbs that same
    // distance, so change both together.
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "position": [0, 0],
      "components": [{"type": "HangingCharacter"}],
      "children": [{"name": "rope", "children": [)" + segs + R"(]}]})";
  }
  // The collider is 0.66 long and shifted by -0.21, so it reaches from 0.54 behind the position to
  // 0.12 ahead of it: an arrow at x = -2 has its tip at -1.88. Give each arrow its own id when a
  // scene holds several.
  static std::string ArrowAt(float x, float y = 0, const std::string& id = "arrow") {
    return R"({"id": ")" + id + R"(", "name": "Arrow", "tag": "Arrow", "position": [)" + std::to_string(x) +
           ", " + std::to_string(y) + R"(], "components": [
      {"type": "Rigidbody2D", "mass": 0.7, "collisionDetection": "Continuous"},
      {"type": "BoxCollider2D", "size": [0.66, 0.06], "offset": [-0.21, 0]},
      {"type": "Arrow"}]})";
  }
  void Load(const std::string& objects) {
    LoadSceneJson(R"({"objects": [)" + objects + "]}", LoadSceneMode::Additive);
  }
  // Null when no arrow is left, which the rope guard test relies on.
  Arrow* TheArrow() {
    for (Arrow* a : FindObjectsOfType<Arrow>(true)) return a;
    return nullptr;
  }
  // A cut shows as a disabled hinge, so disabled joints are counted. Both parents are dereferenced
  // unchecked: any hinge in the scene must sit at least two levels deep.
  int CutsOf(const std::string& character) {
    int cut = 0;
    for (HingeJoint2D* h : FindObjectsOfType<HingeJoint2D>(true))
      if (h->gameObject()->parent()->parent()->name == character && !h->enabled()) ++cut;
    return cut;
  }
};

TEST_F(ArrowTest, AnArrowCutsEachCharactersRopeOnceThoughItPassesSeveralPieces) {
  // The girl's pieces are 0.14 wide but 0.1 apart, so they overlap and the arrow can touch several
  // at once.
  Load(Character("girl", {0.0f, 0.1f, 0.2f}) + "," + Character("farmer", {1.5f}) + "," + ArrowAt(-2));
  StartLevel(0);
  Arrow* arrow = TheArrow();
  ASSERT_TRUE(arrow->rig->isKinematic()) << "an arrow waits kinematic";
  SendMessage(arrow->gameObject(), "Fire", 900.0f);
  RunFor(0.5);
  EXPECT_EQ(CutsOf("girl"), 1);
  EXPECT_EQ(CutsOf("farmer"), 1);
  // One sound for each character cut; one for each piece touched would make four.
  EXPECT_EQ(Plays("RopeCut"), 2);
  EXPECT_EQ(gm->curVics_, 0) << "each character counted once";
  EXPECT_EQ(gm->state, GameManager::GameState::Success);
  EXPECT_TRUE(arrow->isFiring) << "the arrow flies on through ropes";
  EXPECT_NEAR(arrow->transform().rotation(), 0, 0.5);
}

TEST_F(ArrowTest, AnArrowFacesItsFlightEvenWhenMirrored) {
  Load(ArrowAt(0));
  StartLevel(1);
  Arrow* arrow = TheArrow();
  arrow->transform().SetLocalScale({-1, 1, 1});  // a left-facing archer's arrow
  SendMessage(arrow->gameObject(), "Fire", -500.0f);
  Frames(2);
  // Replaces the launch velocity with a known direction, after the frames above have let the shot
  // get under way.
  arrow->rig->SetVelocity({-3, 3});
  Frames(2);
  // The velocity (-3, 3) points at 135 degrees. The mirrored scale already turns the drawing to
  // the left, so the rotation is 135 - 180 = -45.
  EXPECT_NEAR(arrow->transform().rotation(), -45, 1) << "turned by half a turn: drawn pointing up-left";
  EXPECT_LT(arrow->rig->velocity().x, 0);
  EXPECT_EQ(Plays("Shoot"), 1);
}

TEST_F(ArrowTest, AStaticWallKeepsTheArrowWherePhysicsStoppedItAndTheLastArrowLoses) {
  Load(ArrowAt(-2) + R"(, {"name": "Wall", "static": true, "position": [1, 0],
       "components": [{"type": "BoxCollider2D", "size": [0.5, 4]}]})");
  StartLevel(1);
  // No bow takes part here to spend the arrow, so the count is set by hand as it stands after the
  // last launch.
  gm->curArrow_ = 0;
  Arrow* arrow = TheArrow();
  SendMessage(arrow->gameObject(), "Fire", 900.0f);
  RunFor(0.5);
  EXPECT_FALSE(arrow->isFiring);
  EXPECT_FALSE(arrow->enabled());
  // A static wall does not become the parent, unlike the moving bird in the next test.
  EXPECT_EQ(arrow->transform().parent(), nullptr);
  EXPECT_TRUE(arrow->rig->isKinematic());
  EXPECT_FALSE(arrow->gameObject()->GetComponent<BoxCollider2D>()->enabled());
  EXPECT_EQ(Plays("ObstacleHit"), 1);
  EXPECT_EQ(gm->state, GameManager::GameState::Fail);
}

TEST_F(ArrowTest, AnArrowStuckInAMovingThingRidesAlongAndAnimalsMakeNoThud) {
  Load(ArrowAt(-2) + R"(, {"name": "Bird", "tag": "Animal", "position": [1, 0],
       "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
                      {"type": "BoxCollider2D", "size": [0.6, 0.6]}]})");
  StartLevel(1);
  Arrow* arrow = TheArrow();
  SendMessage(arrow->gameObject(), "Fire", 900.0f);
  RunFor(0.3);
  ASSERT_FALSE(arrow->isFiring);
  // The check for a missing parent lets a failure show up in the assertion below instead of as a
  // crash.
  GameObject* bird = arrow->transform().parent() ? &arrow->transform().parent()->gameObject() : nullptr;
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(bird->name, "Bird");
  EXPECT_EQ(Plays("ObstacleHit"), 0);
  const Vec3 before = arrow->transform().position();
  bird->GetComponent<Rigidbody2D>()->SetVelocity({0, 2});
  RunFor(0.5);
  // 2 m/s for 0.5 s carries the bird, and the arrow with it, 1 m up.
  EXPECT_NEAR(arrow->transform().position().y - before.y, 1.0, 0.1);
  EXPECT_EQ(gm->state, GameManager::GameState::Playing) << "arrows are left";
}

TEST_F(ArrowTest, ARopeGuardTakesTheArrowWithItAndTheRopeBehindStays) {
  Load(ArrowAt(-2) + R"(, {"name": "Guard", "position": [0, 0],
       "components": [{"type": "BoxCollider2D", "size": [0.2, 1]}, {"type": "RopeGuard"}]},)" +
       Character("girl", {0.6f}));
  StartLevel(0);
  SendMessage(TheArrow()->gameObject(), "Fire", 900.0f);
  RunFor(0.5);
  EXPECT_EQ(TheArrow(), nullptr);
  EXPECT_EQ(engine.world().Find("Guard"), nullptr);
  // The rope piece at x = 0.6 lies on the flight line behind the guard, so an uncut rope shows the
  // arrow got no further.
  EXPECT_EQ(CutsOf("girl"), 0);
}

TEST_F(ArrowTest, AHitOnABodyDamagesItsCharacter) {
  // The torso is nested two levels below the object with the HangingCharacter, so the damage has
  // to reach a component further up the tree.
  Load(ArrowAt(-2) + R"(, {"name": "Girl", "components": [{"type": "HangingCharacter"}],
       "children": [{"name": "parts", "children": [{"name": "torso", "tag": "Body", "position": [1, 0],
         "components": [{"type": "Rigidbody2D", "gravityScale": 0},
                        {"type": "BoxCollider2D", "size": [0.4, 0.8]}]}]}]})");
  StartLevel(0);
  SendMessage(TheArrow()->gameObject(), "Fire", 900.0f);
  RunFor(0.3);
  auto* girl = FindObjectOfType<HangingCharacter>();
  EXPECT_EQ(girl->CurLife(), 2);
  EXPECT_EQ(Plays("Hit"), 1);
  EXPECT_EQ(Plays("ObstacleHit"), 0);
}

TEST_F(ArrowTest, ALongSessionKeepsOnlyTheNewestStuckArrows) {
  // More shots into a wall than the scene keeps: each one past the bound takes the oldest with it.
  const int shots = static_cast<int>(Arrow::kMaxStuckArrows) + 8;
  // The wall covers y from -50 to 50 and the arrows start at -20, 1 m apart, so none meets
  // another. The highest stays on the wall for a kMaxStuckArrows of up to 62.
  std::string objects = R"({"name": "Wall", "static": true, "position": [1, 0],
       "components": [{"type": "BoxCollider2D", "size": [0.5, 100]}]})";
  for (int i = 0; i < shots; ++i)
    objects += "," + ArrowAt(-2, static_cast<float>(i) - 20.0f, "arrow" + std::to_string(i));
  Load(objects);
  StartLevel(1);
  // Plenty of arrows, so that no hit counts as the last one and ends the level midway.
  gm->curArrow_ = 1000;
  // A Ref turns false once its object is destroyed, where a raw pointer would dangle. The index is
  // the order of firing, whatever order the search returned.
  std::vector<Ref<GameObject>> fired;
  for (Arrow* a : FindObjectsOfType<Arrow>(true)) fired.emplace_back(a->gameObject());
  ASSERT_EQ(static_cast<int>(fired.size()), shots);
  for (int i = 0; i < shots; ++i) {
    SendMessage(fired[static_cast<size_t>(i)].Get(), "Fire", 900.0f);
    Frame();
    // Looked at one frame after the launch, before the arrow reaches the wall; those still waiting
    // do not count as flying.
    EXPECT_EQ(Arrow::DumpState()["flying"], 1);
    RunFor(0.3);
    ASSERT_TRUE(fired[static_cast<size_t>(i)]) << "shot " << i << " stuck and stays";
    EXPECT_FALSE(fired[static_cast<size_t>(i)]->GetComponent<Arrow>()->isFiring) << "shot " << i;
  }
  // With 8 shots over the bound, shots 0 to 7 are gone and every one from 8 on is still there.
  for (int i = 0; i < shots; ++i)
    EXPECT_EQ(static_cast<bool>(fired[static_cast<size_t>(i)]), i >= shots - static_cast<int>(Arrow::kMaxStuckArrows))
        << "shot " << i;
  const Json dump = Arrow::DumpState();
  EXPECT_EQ(dump["live"], Arrow::kMaxStuckArrows);
  EXPECT_EQ(dump["stuck"], Arrow::kMaxStuckArrows);
  EXPECT_EQ(dump["flying"], 0);
  EXPECT_EQ(gm->state, GameManager::GameState::Playing) << "spent arrows leaving changes nothing in play";
}

}  // namespace
}  // namespace vellaby::test
