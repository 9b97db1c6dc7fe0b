// Bodies, joints and their lifetimes: forces, hinges that part, objects that go away, scene
// files and copies, and runs that repeat bit for bit.

#include <gtest/gtest.h>


#include "physics_fixture.h"
#include "platform/app/state_dump.h"
#include "platform/core/component_registry.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/edge_collider_2d.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/golden_file.h"

namespace vellaby::test {
namespace {

TEST_F(PhysicsTest, ForceActsForOneFixedStepAlongTheRequestedAxes) {
  struct Case {
    const char* what;
    float angle;
    bool relative;
    ForceMode2D mode;
    Vec2 velocity;  // after two steps
  };
  // mass 2, force 10: a force gives 10 / 2 x 0.02 = 0.1 m/s once; an impulse 10 / 2 = 5 m/s.
  for (Case c : {Case{"world force", 90, false, ForceMode2D::Force, {0.1f, 0}},
                 Case{"relative force on a turned body", 90, true, ForceMode2D::Force, {0, 0.1f}},
                 Case{"relative impulse", 180, true, ForceMode2D::Impulse, {-5, 0}}}) {
    SCOPED_TRACE(c.what);
    GameObject* o = Body("Box", {0, 0}, RigidbodyType2D::Dynamic);
    o->transform().SetEulerAngles({0, 0, c.angle});
    Box(o, {1, 1});
    auto* rb = o->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetMass(2);
    Steps(1);
    if (c.relative) rb->AddRelativeForce({10, 0}, c.mode);
    else rb->AddForce({10, 0}, c.mode);
    Steps(2);
    EXPECT_NEAR(rb->velocity().x, c.velocity.x, 1e-5f);
    EXPECT_NEAR(rb->velocity().y, c.velocity.y, 1e-5f);
    Destroy(o);
    Frame();
  }
}

TEST_F(PhysicsTest, TransformAndBodyFollowEachOther) {
  GameObject* o = Body("Box", {0, 5}, RigidbodyType2D::Dynamic);
  Box(o, {1, 1});
  Steps(50);  // one second of free fall
  EXPECT_NEAR(o->transform().position().y, 5 - 0.5f * 9.81f, 0.15f);
  // Code moves it: the body goes there and falls on from rest height.
  o->transform().SetPosition({3, 10});
  Steps(1);
  EXPECT_NEAR(o->GetComponent<Rigidbody2D>()->position().x, 3.0f, 1e-5f);
  EXPECT_LT(o->transform().position().y, 10.0f);
  EXPECT_GT(o->transform().position().y, 9.5f);
  // Switching to static holds it; back to dynamic lets it fall from where it is.
  auto* rb = o->GetComponent<Rigidbody2D>();
  rb->SetBodyType(RigidbodyType2D::Static);
  float y = o->transform().position().y;
  Steps(10);
  EXPECT_EQ(o->transform().position().y, y);
  rb->SetBodyType(RigidbodyType2D::Dynamic);
  Steps(10);
  EXPECT_LT(o->transform().position().y, y - 0.1f);
}

/// A rope: `n` segments hanging from a fixed point, each hinged to the one above, and a weight.
struct Rope {
  GameObject* root;
  std::vector<GameObject*> segments;
  GameObject* weight;
};

class Ropes : public PhysicsTest {
 protected:
  Rope Make(int n, Vec2 top) {
    Rope r;
    r.root = Spawn("Rope");
    r.root->transform().SetPosition(top);
    Rigidbody2D* above = nullptr;
    for (int i = 0; i <= n; ++i) {
      bool last = i == n;
      GameObject* s = Body(last ? "Weight" : "Seg" + std::to_string(i), top - Vec2{0, 0.25f + 0.5f * i},
                           RigidbodyType2D::Dynamic, r.root);
      if (last) Circle(s, 0.25f);
      else Box(s, {0.1f, 0.5f}, true);
      auto* hinge = s->AddComponent<HingeJoint2D>();
      hinge->SetAnchor({0, 0.25f});
      hinge->SetConnectedBody(above);
      above = s->GetComponent<Rigidbody2D>();
      (last ? r.weight : r.segments.emplace_back()) = s;
    }
    return r;
  }
};

TEST_F(Ropes, DisablingAHingeDropsWhatItHeld) {
  Rope rope = Make(3, {0, 5});
  Steps(50);
  const float hanging = rope.weight->transform().position().y;
  EXPECT_NEAR(hanging, 5 - 1.75f, 0.05f) << "the rope holds its weight";
  rope.segments[1]->GetComponent<HingeJoint2D>()->SetEnabled(false);
  Steps(25);
  EXPECT_LT(rope.weight->transform().position().y, hanging - 1.0f) << "the cut part falls";
  EXPECT_NEAR(rope.segments[0]->transform().position().y, 4.75f, 0.05f) << "the top stays";
  // Joined again where it now is, it holds again.
  rope.segments[1]->GetComponent<HingeJoint2D>()->SetEnabled(true);
  Steps(1);
  EXPECT_TRUE(rope.segments[1]->GetComponent<HingeJoint2D>()->connected());
}

TEST_F(Ropes, DeactivatingOrDestroyingRemovesBodiesAndJoints) {
  const size_t bodies0 = physics().bodyCount();
  Rope rope = Make(3, {0, 5});
  Steps(2);
  EXPECT_EQ(physics().bodyCount(), bodies0 + 4);
  EXPECT_EQ(physics().box2d().GetJointCount(), 4);

  rope.root->SetActive(false);
  EXPECT_EQ(physics().bodyCount(), bodies0);
  EXPECT_EQ(physics().box2d().GetJointCount(), 0);
  Steps(5);
  rope.root->SetActive(true);
  Steps(1);
  EXPECT_EQ(physics().bodyCount(), bodies0 + 4);
  EXPECT_EQ(physics().box2d().GetJointCount(), 4) << "hinges join again on re-activation";

  // A segment destroyed takes its own hinge and the one below it; the segment below stays
  // parted and does not hold on to the world.
  Destroy(rope.segments[1]);
  Steps(40);
  EXPECT_EQ(physics().box2d().GetJointCount(), 2);
  EXPECT_LT(rope.weight->transform().position().y, 2.0f);
  Destroy(rope.root);
  Frame();
  EXPECT_EQ(physics().bodyCount(), bodies0);
  EXPECT_EQ(physics().box2d().GetJointCount(), 0);
}

TEST_F(Ropes, CopiedRopeHangsOnItsOwnJoints) {
  Rope rope = Make(3, {0, 5});
  Steps(5);
  GameObject* copy = Instantiate(rope.root);
  copy->transform().SetPosition({4, 5});
  Steps(1);
  EXPECT_EQ(physics().box2d().GetJointCount(), 8);
  auto* hinge = copy->transform().Find("Weight")->gameObject().GetComponent<HingeJoint2D>();
  ASSERT_TRUE(hinge->connectedBody());
  EXPECT_TRUE(hinge->connectedBody()->gameObject()->IsDescendantOf(copy));
  EXPECT_NEAR(hinge->anchor().y, 0.25f, 1e-6f);

  copy->transform().Find("Seg2")->gameObject().GetComponent<HingeJoint2D>()->SetEnabled(false);
  Steps(25);
  EXPECT_LT(copy->transform().Find("Weight")->position().y, 2.5f) << "the copy's weight falls";
  EXPECT_NEAR(rope.weight->transform().position().y, 3.25f, 0.05f) << "the original's stays";
  EXPECT_NEAR(copy->transform().Find("Seg0")->position().x, 4.0f, 0.05f);
}

TEST_F(PhysicsTest, SceneFilesSetBodyColliderAndHingeFields) {
  LoadSceneJson(R"({"objects": [
    {"id": "top", "name": "Top", "position": [0, 5],
     "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"},
                    {"type": "BoxCollider2D", "size": [0.2, 0.2], "isTrigger": true}]},
    {"name": "Hanging", "position": [0, 4],
     "components": [{"type": "Rigidbody2D", "mass": 3, "collisionDetection": "Continuous",
                     "freezeRotation": true},
                    {"type": "PolygonCollider2D", "points": [[-0.2,-0.2],[0.2,-0.2],[0,0.3]]},
                    {"type": "HingeJoint2D", "connectedBody": "top", "anchor": [0, 1]}]},
    {"name": "Floor", "static": true, "position": [0, -1],
     "components": [{"type": "EdgeCollider2D", "points": [[-5, 0], [5, 0]]}]}
  ]})");
  Steps(20);
  GameObject* hanging = engine.world().Find("Hanging");
  auto* rb = hanging->GetComponent<Rigidbody2D>();
  EXPECT_FLOAT_EQ(rb->mass(), 3);
  EXPECT_FLOAT_EQ(rb->record()->body->GetMass(), 3);
  EXPECT_TRUE(rb->record()->body->IsBullet());
  EXPECT_TRUE(hanging->GetComponent<HingeJoint2D>()->connected());
  EXPECT_NEAR(hanging->transform().position().y, 4.0f, 0.02f);
  EXPECT_TRUE(engine.world().Find("Floor")->isStatic);
  EXPECT_EQ(engine.world().Find("Top")->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Kinematic);

  EXPECT_THROW(LoadSceneJson(R"({"objects": [{"name": "Bad", "components": [
                 {"type": "Rigidbody2D", "bodyType": "Floating"}]}]})"),
               ContentError);
}

TEST_F(PhysicsTest, ConcavePolygonsAndMirroredObjectsKeepTheirShape) {
  // An L whose foot sticks out to +x; mirrored it sticks out to -x.
  for (float sx : {1.0f, -1.0f}) {
    SCOPED_TRACE(sx);
    GameObject* o = Spawn("L");
    o->transform().SetLocalScale({sx, 1, 1});
    auto* poly = o->AddComponent<PolygonCollider2D>();
    poly->SetPoints({{0, 0}, {2, 0}, {2, 0.5f}, {0.5f, 0.5f}, {0.5f, 2}, {0, 2}});
    Steps(1);
    EXPECT_TRUE(poly->OverlapPoint({1.5f * sx, 0.25f}));
    EXPECT_FALSE(poly->OverlapPoint({1.5f * sx, 1.5f})) << "the notch stays empty";
    EXPECT_FALSE(poly->OverlapPoint({-1.5f * sx, 0.25f}));
    Destroy(o);
    Frame();
  }
}

// --- determinism ---

/// Fires an arrow from the left every half second, alternating heights.
class Launcher final : public Component {
  VELLABY_COMPONENT(Launcher)
 public:
  int fired = 0;
  void FixedUpdate() override {
    if (++steps_ % 25 != 1) return;
    GameObject* a = CreateObject("Arrow");
    a->transform().SetPosition({-6, 2.0f + (fired % 3) * 0.7f});
    a->transform().SetEulerAngles({0, 0, 5});
    auto* rb = a->AddComponent<Rigidbody2D>();
    rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    rb->SetMass(0.1f);
    a->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.05f});
    rb->AddRelativeForce({900, 0});
    ++fired;
  }

 private:
  int steps_ = 0;
};

/// The bodies' state after 10 s of a rope, a stack of props and 20 arrows fired into them: the
/// count and the hash of the state dump's "physics" member.
std::string RunScriptedScene() {
  EngineOptions o;
  o.contentDir = VELLABY_TEST_DATA;
  Engine e(o);
  GameObject* root = e.world().Create("Level");
  GameObject* floor = e.world().Create("Floor", root);
  floor->AddComponent<EdgeCollider2D>()->SetPoints({{-10, 0}, {10, 0}});
  Rigidbody2D* above = nullptr;
  for (int i = 0; i < 6; ++i) {
    GameObject* s = e.world().Create("Seg", root);
    s->transform().SetPosition({1, 6 - 0.4f * i});
    above = [&] {
      auto* rb = s->AddComponent<Rigidbody2D>();
      s->AddComponent<BoxCollider2D>()->SetSize({0.1f, 0.4f});
      auto* h = s->AddComponent<HingeJoint2D>();
      h->SetAnchor({0, 0.2f});
      h->SetConnectedBody(above);
      return rb;
    }();
  }
  for (int i = 0; i < 8; ++i) {
    GameObject* b = e.world().Create("Prop", root);
    b->transform().SetPosition({3.0f + (i % 2) * 0.3f, 0.3f + 0.55f * i});
    b->AddComponent<Rigidbody2D>();
    b->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
  }
  root->AddComponent<Launcher>();
  for (int i = 0; i < 500; ++i) e.Frame(0.02);  // 10 s

  EXPECT_EQ(root->GetComponent<Launcher>()->fired, 20);
  Json bodies = StateDump::PhysicsMember(e);
  return std::to_string(bodies["bodies"].get<int>()) + " " + bodies["hash"].get<std::string>();
}

TEST(PhysicsDeterminism, SameScriptedSceneGivesBitIdenticalPositions) {
  LogCapture quiet;
  std::string first = RunScriptedScene();
  std::string second = RunScriptedScene();
  EXPECT_EQ(first, second);
}

// The same scene must end bit for bit where the committed value says, in every build: a change
// of behaviour (a new Box2D, another compiler, the engine's order of work) shows here.
TEST(PhysicsDeterminism, TheScriptedSceneEndsAtItsGoldenState) {
  LogCapture quiet;
  GoldenFile golden;
  golden.Check("physics scripted_scene", RunScriptedScene());
}

}  // namespace
}  // namespace vellaby::test

namespace vellaby::test {
namespace {

/// A kinematic body two levels under a holder: whatever the game writes to the holder, the body
/// is where the holder puts it once the next step has run, and a write of the same values moves
/// nothing.
struct HolderWrite {
  const char* name;
  std::function<void(Transform&)> write;
};

class MovedHolder : public PhysicsTest, public ::testing::WithParamInterface<HolderWrite> {};

std::string HolderWriteName(const ::testing::TestParamInfo<HolderWrite>& c) { return c.param.name; }

TEST_P(MovedHolder, BodyUnderAWrittenParentFollowsItTheSameStep) {
  GameObject* holder = Spawn("Holder");
  GameObject* arm = Spawn("Arm", holder);
  arm->transform().SetLocalPosition({2, 0, 0});
  GameObject* o = Body("Box", {0, 0}, RigidbodyType2D::Kinematic, arm);
  o->transform().SetLocalPosition({1, 0, 0});
  Box(o, {0.5f, 0.5f});
  Steps(3);
  auto* rb = o->GetComponent<Rigidbody2D>();
  const Vec2 before = rb->position();
  GetParam().write(holder->transform());
  Steps(1);
  const Vec2 want = o->transform().position().xy();
  EXPECT_NEAR(rb->position().x, want.x, 1e-5f);
  EXPECT_NEAR(rb->position().y, want.y, 1e-5f);
  EXPECT_NEAR(rb->rotation(), o->transform().rotation(), 1e-3f);
  if (std::string(GetParam().name) == "same") {
    EXPECT_EQ(rb->position().x, before.x);
    EXPECT_EQ(rb->position().y, before.y);
  }
}

/// Where Box2D has the body that carries `o`'s colliders.
Vec2 BodyOf(PhysicsWorld& world, const GameObject* o) {
  for (b2Body* b = world.box2d().GetBodyList(); b; b = b->GetNext())
    if (auto* rec = reinterpret_cast<PhysicsBody*>(b->GetUserData().pointer); rec && rec->object == o)
      return {b->GetPosition().x, b->GetPosition().y};
  ADD_FAILURE() << "no body for " << o->name;
  return {};
}

TEST_F(PhysicsTest, WhatRidesOnAMovingObjectGoesWithIt) {
  // A kinematic passenger on a falling body: physics moves the carrier, and the passenger's
  // body, which never moves itself, is where the carrier takes it each step.
  GameObject* carrier = Body("Carrier", {0, 20}, RigidbodyType2D::Dynamic);
  Box(carrier, {1, 1});
  GameObject* rider = Body("Rider", {0, 0}, RigidbodyType2D::Kinematic, carrier);
  rider->transform().SetLocalPosition({2, 0, 0});
  Box(rider, {0.5f, 0.5f});
  // Scenery (a collider without a body) two levels under a holder the game moves.
  GameObject* holder = Spawn("Holder");
  GameObject* arm = Spawn("Arm", holder);
  GameObject* ledge = Spawn("Ledge", arm);
  ledge->transform().SetLocalPosition({0, -1, 0});
  Box(ledge, {3, 0.2f});
  PhysicsWorld& world = engine.Service<PhysicsWorld>();
  for (int i = 0; i < 40; ++i) {
    if (i % 10 == 5) holder->transform().SetLocalPosition({-10.0f - i, 2, 0});
    if (i == 25) arm->transform().SetLocalEulerAngles({0, 0, 90});
    Steps(1);
    const Vec2 riderAt = rider->transform().position().xy();
    const Vec2 riderBody = rider->GetComponent<Rigidbody2D>()->position();
    // One step behind at most: the carrier's fall is written after the passenger was placed.
    EXPECT_NEAR(riderBody.x, riderAt.x, 1e-4f) << "step " << i;
    EXPECT_NEAR(riderBody.y, riderAt.y, 0.2f) << "step " << i;
    const Vec2 ledgeAt = ledge->transform().position().xy(), ledgeBody = BodyOf(world, ledge);
    EXPECT_NEAR(ledgeBody.x, ledgeAt.x, 1e-4f) << "step " << i;
    EXPECT_NEAR(ledgeBody.y, ledgeAt.y, 1e-4f) << "step " << i;
  }
  EXPECT_LT(carrier->transform().position().y, 19.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, MovedHolder,
    ::testing::Values(
        HolderWrite{"moved", [](Transform& holder) { holder.SetLocalPosition({-4, 3, 0}); }},
        HolderWrite{"turned", [](Transform& holder) { holder.SetLocalEulerAngles({0, 0, 90}); }},
        HolderWrite{"scaled", [](Transform& holder) { holder.SetLocalScale({2, 2, 1}); }},
        HolderWrite{"same", [](Transform& holder) { holder.SetLocalPosition(holder.localPosition()); }},
        HolderWrite{"moved_and_back",
                    [](Transform& holder) {
                      const Vec3 at = holder.localPosition();
                      holder.SetLocalPosition({9, 9, 0});
                      holder.SetLocalPosition(at);
                    }},
        // Taken under an object that stands elsewhere, keeping its local values: no value of
        // the holder changes, yet the body's place does.
        HolderWrite{"reparented",
                    [](Transform& holder) {
                      GameObject* stand = holder.gameObject().world().Create("Stand");
                      stand->transform().SetLocalPosition({5, -2, 0});
                      stand->transform().SetLocalEulerAngles({0, 0, 45});
                      holder.SetParent(&stand->transform(), false);
                    }},
        // Moved while switched off and switched on again: the body is made where it now is.
        HolderWrite{"moved_while_inactive",
                    [](Transform& holder) {
                      holder.gameObject().SetActive(false);
                      holder.SetLocalPosition({-3, -3, 0});
                      holder.gameObject().SetActive(true);
                    }},
        // The body made again (its object's track taken by another meanwhile) still hears of
        // the holder.
        HolderWrite{"body_made_again",
                    [](Transform& holder) {
                      auto* rb = holder.gameObject().GetComponentInChildren<Rigidbody2D>();
                      rb->SetEnabled(false);
                      holder.gameObject().world().Create("Other")->AddComponent<Rigidbody2D>();
                      rb->SetEnabled(true);
                      holder.SetLocalPosition({6, 1, 0});
                    }}),
    HolderWriteName);

}  // namespace
}  // namespace vellaby::test
