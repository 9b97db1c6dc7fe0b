/*
 * Builds small physics scenes and records which contacts their objects receive. A test makes
 * bodies with the builders, adds a probe to those it watches and advances time with Steps, 0.02 s
 * at a time. The engine's callbacks then reach the probe, which stores a Hit and afterwards calls
 * the test's optional handler. Tests read the stored hits once the steps are done.
 */
#pragma once
// Shared helpers of the physics tests: a probe that records contacts, and builders for bodies.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody_2d.h"
#include "support/headless.h"

namespace vellaby::test {

/// Records what reaches its object; optional handlers act inside the dispatch.
class ContactProbe final : public Component {
  VELLABY_COMPONENT(ContactProbe)
 public:
  struct Hit {
    // The name is copied, so a hit can still be read after the other object is destroyed.
    std::string other;
    Vec2 relativeVelocity;
    int points = 0;
    Vec2 point;
    Vec2 normal;
    uint64_t frame = 0;
  };
  std::vector<Hit> collisions;
  std::vector<Hit> triggers;
  std::function<void(const Collision2D&)> onCollision;
  std::function<void(Collider2D*)> onTrigger;

  void OnCollisionEnter2D(const Collision2D& c) override {
    Hit h{c.gameObject->name, c.relativeVelocity, c.contactCount(), {}, {}, Time::frameCount()};
    // With no contact points, point and normal keep their default values.
    if (!c.contacts.empty()) {
      h.point = c.contacts[0].point;
      h.normal = c.contacts[0].normal;
    }
    // The hit is stored before the handler runs, so a handler that destroys or moves things cannot
    // change what was recorded.
    collisions.push_back(h);
    if (onCollision) onCollision(c);
  }
  void OnTriggerEnter2D(Collider2D* other) override {
    // A trigger reports only the other collider, so velocity, points, point and normal stay empty.
    triggers.push_back({other->gameObject()->name, {}, 0, {}, {}, Time::frameCount()});
    if (onTrigger) onTrigger(other);
  }
  int TriggersFrom(const std::string& name) const {
    int n = 0;
    // Each matching entry adds one, so an object that enters twice counts twice.
    for (auto& t : triggers) n += t.other == name;
    return n;
  }
};

class PhysicsTest : public HeadlessTest {
 protected:
  /// One fixed step per frame.
  void Steps(int n) { Frames(n, 0.02); }

  GameObject* Body(const std::string& name, Vec2 pos, RigidbodyType2D type,
                   GameObject* parent = nullptr) {
    GameObject* o = Spawn(name, parent);
    o->transform().SetPosition(pos);
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->SetBodyType(type);
    return o;
  }
  BoxCollider2D* Box(GameObject* o, Vec2 size, bool trigger = false) {
    auto* c = o->AddComponent<BoxCollider2D>();
    c->SetSize(size);
    c->SetIsTrigger(trigger);
    return c;
  }
  CircleCollider2D* Circle(GameObject* o, float radius, bool trigger = false) {
    auto* c = o->AddComponent<CircleCollider2D>();
    c->SetRadius(radius);
    c->SetIsTrigger(trigger);
    return c;
  }
  /// A thin fast arrow flying along +x without gravity.
  GameObject* Arrow(Vec2 pos, float speed, bool bullet = true) {
    GameObject* a = Body("Arrow", pos, RigidbodyType2D::Dynamic);
    Box(a, {0.2f, 0.04f});
    auto* rb = a->GetComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    // At speed 20 the arrow covers 0.4 units per step, twice its own length. Continuous detection
    // keeps it from skipping over a thin collider between two steps.
    if (bullet) rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    rb->SetVelocity({speed, 0});
    return a;
  }
  PhysicsWorld& physics() { return engine.Service<PhysicsWorld>(); }
};

}  // namespace vellaby::test
