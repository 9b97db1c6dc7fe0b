// Contacts and triggers: fast arrows against ropes and walls, relative velocity of knocks,
// handlers that change the world, and a blast trigger that grows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace vellaby::test {
namespace {

class Contacts : public PhysicsTest, public ::testing::WithParamInterface<float> {};

// Three thin, overlapping rope segments under one parent; a bullet arrow crossing them at
// speeds up to several segment widths per step.
TEST_P(Contacts, BulletArrowEntersEachRopeSegmentOnce) {
  const float speed = GetParam();
  GameObject* rope = Spawn("Rope");
  rope->transform().SetPosition({5, 0});
  std::vector<ContactProbe*> segProbes;
  for (int i = 0; i < 3; ++i) {
    GameObject* seg = Body("Seg" + std::to_string(i), {5.0f + 0.03f * i, 0}, RigidbodyType2D::Kinematic, rope);
    seg->tag = "Rope";
    Box(seg, {0.04f, 0.5f}, true);
    segProbes.push_back(seg->AddComponent<ContactProbe>());
  }
  GameObject* arrow = Arrow({0, 0}, speed);
  auto* probe = arrow->AddComponent<ContactProbe>();

  Steps(80);
  ASSERT_GT(arrow->transform().position().x, 6.0f) << "the arrow flies on through triggers";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(probe->TriggersFrom("Seg" + std::to_string(i)), 1) << "segment " << i;
    EXPECT_EQ(segProbes[i]->TriggersFrom("Arrow"), 1) << "segment " << i;
  }
  EXPECT_EQ(probe->triggers.size(), 3u);
  EXPECT_TRUE(probe->collisions.empty());
}

INSTANTIATE_TEST_SUITE_P(Speeds, Contacts, ::testing::Values(5.0f, 30.0f, 60.0f));

TEST_F(PhysicsTest, BulletArrowNeverTunnelsThroughAThinWall) {
  struct Case {
    const char* what;
    bool wallHasBody;
  };
  for (Case c : {Case{"fixed scenery", false}, Case{"a heavy floating body", true}}) {
    SCOPED_TRACE(c.what);
    GameObject* wall;
    if (c.wallHasBody) {
      wall = Body("Wall", {3, 0}, RigidbodyType2D::Dynamic);
      wall->GetComponent<Rigidbody2D>()->SetGravityScale(0);
      wall->GetComponent<Rigidbody2D>()->SetMass(1000);
    } else {
      wall = Spawn("Wall");
      wall->transform().SetPosition({3, 0});
    }
    Box(wall, {0.02f, 2.0f});
    GameObject* arrow = Arrow({0, 0}, 30);
    auto* probe = arrow->AddComponent<ContactProbe>();
    Steps(40);
    EXPECT_LT(arrow->transform().position().x, 3.0f);
    ASSERT_EQ(probe->collisions.size(), 1u);
    EXPECT_EQ(probe->collisions[0].other, "Wall");
    EXPECT_NEAR(probe->collisions[0].point.x, 3.0f, 0.05f);
    Destroy(wall);
    Destroy(arrow);
    Frame();
  }
}

// A bomb explodes on a knock of 5 or more; the contact must report the speed of the knock.
TEST_F(PhysicsTest, RelativeVelocityIsTheSpeedOfTheKnock) {
  for (float v : {4.9f, 5.0f}) {
    SCOPED_TRACE(v);
    GameObject* bomb = Spawn("Bomb");
    bomb->transform().SetPosition({2, 0});
    Box(bomb, {0.5f, 0.5f});
    auto* bombProbe = bomb->AddComponent<ContactProbe>();
    GameObject* prop = Body("Prop", {0, 0}, RigidbodyType2D::Dynamic);
    Circle(prop, 0.2f);
    prop->GetComponent<Rigidbody2D>()->SetGravityScale(0);
    prop->GetComponent<Rigidbody2D>()->SetVelocity({v, 0});
    auto* propProbe = prop->AddComponent<ContactProbe>();

    Steps(30);
    ASSERT_EQ(bombProbe->collisions.size(), 1u);
    ASSERT_EQ(propProbe->collisions.size(), 1u);
    const auto& hit = bombProbe->collisions[0];
    EXPECT_EQ(hit.other, "Prop");
    EXPECT_FLOAT_EQ(hit.relativeVelocity.Length(), v);
    EXPECT_EQ(hit.relativeVelocity.Length() >= 5.0f, v >= 5.0f);
    EXPECT_FLOAT_EQ(propProbe->collisions[0].relativeVelocity.x, v) << "each side sees its own";
    EXPECT_FLOAT_EQ(hit.relativeVelocity.x, -v);
    EXPECT_GE(hit.points, 1);
    EXPECT_NEAR(hit.point.x, 1.75f, 0.02f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-4f) << "the bomb's normal points from the prop to it";
    Destroy(bomb);
    Destroy(prop);
    Frame();
  }
}

// A stuck arrow: inside its contact handler it becomes a kinematic child of what it hit, is
// moved to the contact point and loses its collider; the bird it hit keeps moving.
class Patrol final : public Component {
  VELLABY_COMPONENT(Patrol)
 public:
  void FixedUpdate() override {
    Vec3 p = transform().position();
    transform().SetPosition({p.x, p.y + 1.5f * Time::deltaTime(), p.z});
  }
};

TEST_F(PhysicsTest, StuckKinematicArrowRidesOnWhatItHit) {
  GameObject* bird = Body("Bird", {3, 0}, RigidbodyType2D::Kinematic);
  Circle(bird, 0.3f);
  bird->AddComponent<Patrol>();
  GameObject* arrow = Arrow({0, 0}, 20);
  auto* probe = arrow->AddComponent<ContactProbe>();
  probe->onCollision = [arrow](const Collision2D& c) {
    auto* rb = arrow->GetComponent<Rigidbody2D>();
    arrow->SetParent(c.gameObject, true);
    arrow->transform().SetPosition(c.contacts[0].point);
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetVelocity({});
    arrow->GetComponent<BoxCollider2D>()->SetEnabled(false);
  };
  Steps(20);
  ASSERT_EQ(probe->collisions.size(), 1u);
  ASSERT_EQ(arrow->parent(), bird);
  Vec2 offset = arrow->transform().position().xy() - bird->transform().position().xy();
  float birdY = bird->transform().position().y;

  Steps(50);
  EXPECT_NEAR(bird->transform().position().y - birdY, 1.5f, 1e-3f);
  Vec2 now = arrow->transform().position().xy() - bird->transform().position().xy();
  EXPECT_NEAR(now.x, offset.x, 1e-4f);
  EXPECT_NEAR(now.y, offset.y, 1e-4f);
  Vec2 body = arrow->GetComponent<Rigidbody2D>()->position();
  EXPECT_NEAR(body.x, arrow->transform().position().x, 1e-4f) << "the body rides along too";
  EXPECT_NEAR(body.y, arrow->transform().position().y, 1e-4f);
  EXPECT_EQ(probe->collisions.size(), 1u);
}

// An arrow waiting as a kinematic body is hit by two falling props in one step; its handler
// makes it dynamic and launches it, and the props' handlers destroy and deactivate things.
TEST_F(PhysicsTest, HandlersMaySwitchBodyTypesAndDestroyDuringDispatch) {
  GameObject* arrow = Body("Arrow", {0, 0}, RigidbodyType2D::Kinematic);
  Box(arrow, {1.0f, 0.1f});
  auto* probe = arrow->AddComponent<ContactProbe>();
  int switched = 0;
  probe->onCollision = [&](const Collision2D&) {
    auto* rb = arrow->GetComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    rb->SetGravityScale(0);
    rb->AddRelativeForce({500, 0});
    ++switched;
  };
  std::vector<GameObject*> props;
  for (int i = 0; i < 2; ++i) {
    GameObject* p = Body("Prop" + std::to_string(i), {-0.3f + 0.6f * i, 0.5f}, RigidbodyType2D::Dynamic);
    Circle(p, 0.1f);
    p->GetComponent<Rigidbody2D>()->SetVelocity({0, -3});
    auto* pp = p->AddComponent<ContactProbe>();
    pp->onCollision = [p, i](const Collision2D& c) {
      if (i == 0) Destroy(p);
      else c.otherCollider->gameObject()->SetActive(false);
    };
    props.push_back(p);
  }
  Steps(30);
  EXPECT_GE(switched, 1);
  EXPECT_EQ(arrow->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_GT(arrow->transform().position().x, 0.5f) << "launched by the force from the handler";
  EXPECT_FALSE(props[1]->activeSelf());
  // Props gone or asleep: the world holds the arrow alone besides the ground.
  EXPECT_EQ(physics().bodyCount(), 1u);
}

// A blast: a trigger circle whose radius grows by 1 each step until 3. Bodies at 0.5, 1.5 and
// 2.5 from its centre are entered in steps 1, 2 and 3, each once.
class Grow final : public Component {
  VELLABY_COMPONENT(Grow)
 public:
  void FixedUpdate() override {
    auto* c = gameObject()->GetComponent<CircleCollider2D>();
    if (c->radius() < 3) c->SetRadius(c->radius() + 1);
  }
};

TEST_F(PhysicsTest, GrowingBlastEntersBodiesAsItReachesThem) {
  GameObject* blast = Spawn("Blast");
  blast->transform().SetPosition({10, 0});
  Circle(blast, 0, true);
  blast->AddComponent<Grow>();
  auto* probe = blast->AddComponent<ContactProbe>();
  for (int i = 0; i < 3; ++i) {
    GameObject* b = Body("Body" + std::to_string(i), {10.5f + i, 0}, RigidbodyType2D::Dynamic);
    Circle(b, 0.1f);
    b->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  }
  Frame(0.001);  // Start runs; no fixed step yet
  const uint64_t first = Time::frameCount() + 1;
  Steps(10);
  ASSERT_EQ(probe->triggers.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(probe->triggers[i].other, "Body" + std::to_string(i));
    EXPECT_EQ(probe->triggers[i].frame, first + i) << "body " << i;
  }
}

}  // namespace
}  // namespace vellaby::test
