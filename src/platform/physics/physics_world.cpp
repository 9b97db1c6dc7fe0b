#include "platform/physics/physics_world.h"

// Sections: settings and set-up; bodies; colliders and fixtures; joints; transform sync;
// the step; bullet sweeps against triggers; contact events and their dispatch.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>

#include <box2d/b2_time_of_impact.h>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/convex_split.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {
namespace {

constexpr const char* kSettingsFile = "config/physics.json";

b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
Vec2 V2(b2Vec2 v) { return {v.x, v.y}; }

// The scale is 1 because a Box2D body has none; object scale goes into the fixture geometry
// instead.
Affine2 BodyPose(const b2Body* body) {
  return Affine2::Compose(V2(body->GetPosition()), body->GetAngle() * kRad2Deg, {1, 1});
}

// The tolerance grows with the size of a's coordinate: 1e-6 up to 1, 1e-3 at 1000. Without it,
// rounding in the matrix work would count as a move.
bool NearlySame(Vec2 a, Vec2 b) {
  return std::fabs(a.x - b.x) <= 1e-6f * std::max(1.0f, std::fabs(a.x)) &&
         std::fabs(a.y - b.y) <= 1e-6f * std::max(1.0f, std::fabs(a.y));
}

// Gives the same key in either order: indexes 7 and 3 both become (3 << 32) | 7. An index must fit
// in 32 bits.
uint64_t PairKey(const Collider2D* a, const Collider2D* b) {
  uint64_t x = a->Handle().index, y = b->Handle().index;
  if (x > y) std::swap(x, y);
  return (x << 32) | y;
}

// Null when the fixture carries no collider. The cast is needed because Box2D's GetUserData is not
// const.
Collider2D* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

/// One Box2D shape, described in the body's frame; made into a b2Shape where it is used, so no
/// half-filled Box2D shape is ever copied.
struct BuiltShape {
  Collider2D::Shape::Kind kind;
  std::vector<b2Vec2> points;  // polygon corners (convex, counter-clockwise) or edge ends
  b2Vec2 center{0, 0};
  float radius = 0;

  /// Writes this geometry into `s`, a Box2D shape of the same kind.
  void ApplyTo(b2Shape* s) const {
    switch (kind) {
      case Collider2D::Shape::Kind::Circle: {
        auto* c = static_cast<b2CircleShape*>(s);
        c->m_p = center;
        c->m_radius = radius;
        break;
      }
      case Collider2D::Shape::Kind::Polygon:
        // Set works out the hull, normals and centroid again; it takes 3 to 8 points, which is
        // what SplitConvex gives.
        static_cast<b2PolygonShape*>(s)->Set(points.data(), static_cast<int32>(points.size()));
        break;
      case Collider2D::Shape::Kind::Edge:
        static_cast<b2EdgeShape*>(s)->SetTwoSided(points[0], points[1]);
        break;
    }
  }
};

/// The collider's shapes in the body's frame `m` (collider local -> body local).
std::vector<BuiltShape> BuildShapes(const std::vector<Collider2D::Shape>& shapes, const Affine2& m) {
  std::vector<BuiltShape> out;
  // A Box2D circle cannot become an ellipse, so it takes the longer axis: lengths 2 and 3 turn a
  // radius of 0.5 into 1.5.
  const float stretch = std::max(m.a.Length(), m.b.Length());
  for (const auto& s : shapes) {
    switch (s.kind) {
      case Collider2D::Shape::Kind::Circle: {
        float r = s.radius * stretch;
        // Written as a negated test so that a NaN radius is dropped too.
        if (!(r > b2_linearSlop * 0.5f)) break;  // a zero circle would touch what it sits in
        out.push_back({s.kind, {}, B2(m.Transform(s.center)), r});
        break;
      }
      case Collider2D::Shape::Kind::Polygon: {
        std::vector<Vec2> pts;
        // Transforming before the split lets SplitConvex put right the winding that a mirroring
        // transform reverses.
        for (Vec2 p : s.points) pts.push_back(m.Transform(p));
        for (auto& piece : SplitConvex(std::move(pts))) {
          // Box2D rejects slivers; a piece thinner than its slop has no business colliding.
          if (SignedArea2(piece) < 4 * b2_linearSlop * b2_linearSlop) continue;
          BuiltShape b{s.kind, {}, {0, 0}, 0};
          for (Vec2 p : piece) b.points.push_back(B2(p));
          out.push_back(std::move(b));
        }
        break;
      }
      case Collider2D::Shape::Kind::Edge: {
        if (s.points.size() < 2) break;
        Vec2 p0 = m.Transform(s.points[0]), p1 = m.Transform(s.points[1]);
        if ((p1 - p0).Length() < b2_linearSlop) break;
        out.push_back({s.kind, {B2(p0), B2(p1)}, {0, 0}, 0});
        break;
      }
    }
  }
  return out;
}

}  // namespace

// --- settings and set-up ---

struct PhysicsWorld::ContactEvent {
  // Refs, not pointers: a handler run for an earlier event may destroy either collider before this
  // event's turn.
  Ref<Collider2D> a, b;
  bool trigger = false;
  // A Box2D manifold has at most two points; triggers leave this at 0.
  int pointCount = 0;
  Vec2 points[2];
  float separations[2] = {0, 0};
  Vec2 normal;  // from a towards b
  Vec2 velocityA, velocityB;
};

class PhysicsWorld::Listener final : public b2ContactListener,
                                     public b2DestructionListener,
                                     public b2ContactFilter {
 public:
  explicit Listener(PhysicsWorld& w) : w_(w) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    // The group rules come first; the scenery rule below can refuse a further pair but never allow
    // one that was refused here.
    if (!b2ContactFilter::ShouldCollide(a, b)) return false;
    const Collider2D* ca = ColliderOf(a);
    const Collider2D* cb = ColliderOf(b);
    if (ca && ca->sceneryOnly_ && b->GetBody()->GetType() != b2_staticBody) return false;
    if (cb && cb->sceneryOnly_ && a->GetBody()->GetType() != b2_staticBody) return false;
    return true;
  }
  void BeginContact(b2Contact* c) override { w_.OnBeginContact(c); }
  void EndContact(b2Contact* c) override { w_.OnEndContact(c); }
  // Box2D calls this only for joints that go with their body, not for DestroyJoint, so RemoveJoint
  // clears joint_ itself.
  void SayGoodbye(b2Joint* joint) override {
    auto* hinge = reinterpret_cast<HingeJoint2D*>(joint->GetUserData().pointer);
    if (!hinge) return;
    hinge->joint_ = nullptr;
    // A body it held went away; if the hinge is still wanted it joins again when it can.
    if (hinge->enabled() && hinge->gameObject() && hinge->gameObject()->activeInHierarchy())
      w_.MarkJoint(hinge);
  }
  void SayGoodbye(b2Fixture* fixture) override {
    if (Collider2D* c = ColliderOf(fixture)) {
      auto i = std::find(c->fixtures_.begin(), c->fixtures_.end(), fixture);
      if (i != c->fixtures_.end()) {
        // Both lists are matched by position, so the kind must go from the same index as its
        // fixture.
        c->fixtureKinds_.erase(c->fixtureKinds_.begin() + (i - c->fixtures_.begin()));
        c->fixtures_.erase(i);
      }
    }
  }

 private:
  PhysicsWorld& w_;
};

namespace {

// Box2D fills its process-wide table of contact kinds the first time two shapes touch, in any
// world, without a lock. Engines on several threads (the solver's workers) would race on that
// first touch, so the first world made fills it once, with two boxes made to overlap, and later
// ones wait for it.
void FillContactTable() {
  static std::once_flag once;
  std::call_once(once, [] {
    b2World scratch(b2Vec2(0, 0));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2PolygonShape box;
    box.SetAsBox(1, 1);
    scratch.CreateBody(&def)->CreateFixture(&box, 1);
    scratch.CreateBody(&def)->CreateFixture(&box, 1);
    scratch.Step(1.0f / 60.0f, 1, 1);
  });
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), world_(B2(settings_.gravity)), listener_(std::make_unique<Listener>(*this)) {
  FillContactTable();
  Resources& res = engine.resources();
  if (res.Exists(kSettingsFile)) {
    try {
      PhysicsSettings s;
      ReadFields(res.LoadJson(kSettingsFile), [&s](Fields& f) { s.Describe(f); }, nullptr,
                 kSettingsFile);
      if (!(s.fixedDeltaTime > 0) || s.fixedDeltaTime > 0.2f)
        throw ContentError(std::string(kSettingsFile) + ": fixedDeltaTime must be in (0, 0.2] seconds");
      // Each iteration is a pass over every contact of every step: a few dozen already make a
      // stiff stack settle; past the bound a step would take seconds.
      if (s.velocityIterations < 1 || s.positionIterations < 1 ||
          s.velocityIterations > kMaxSolverIterations || s.positionIterations > kMaxSolverIterations)
        throw ContentError(std::string(kSettingsFile) + ": velocityIterations and positionIterations must be from 1 to " +
                           std::to_string(kMaxSolverIterations));
      if (!(std::fabs(s.gravity.x) <= kMaxGravity && std::fabs(s.gravity.y) <= kMaxGravity))
        throw ContentError(std::string(kSettingsFile) + ": gravity must be within " +
                           std::to_string(static_cast<int>(kMaxGravity)) + " units/s² on each axis");
      settings_ = s;
    } catch (const ContentError& e) {
      Log::Error("{} (using the default physics settings)", e.what());
    }
  }
  world_.SetGravity(B2(settings_.gravity));
  world_.SetContactListener(listener_.get());
  world_.SetDestructionListener(listener_.get());
  world_.SetContactFilter(listener_.get());
  engine.clock().SetFixedDeltaTime(settings_.fixedDeltaTime);
  b2BodyDef ground;
  ground.type = b2_staticBody;
  ground_ = world_.CreateBody(&ground);
  engine.AddSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
  engine_.RemoveSystem(this);
  // Components outliving the world (they should not) must not reach into it.
  for (auto& b : bodies_) {
    if (b->rigidbody) {
      b->rigidbody->body_ = nullptr;
      b->rigidbody->world_ = nullptr;
    }
    // Only the components' pointers are cleared here; the Box2D world frees its own bodies and
    // fixtures when it is destroyed.
    for (Collider2D* c : b->colliders) {
      c->body_ = nullptr;
      c->world_ = nullptr;
      c->fixtures_.clear();
      c->fixtureKinds_.clear();
    }
  }
  for (b2Joint* j = world_.GetJointList(); j; j = j->GetNext())
    if (auto* h = reinterpret_cast<HingeJoint2D*>(j->GetUserData().pointer)) {
      h->joint_ = nullptr;
      h->world_ = nullptr;
    }
  // Box2D holds plain pointers to the listener, which is destroyed together with this object.
  world_.SetDestructionListener(nullptr);
  world_.SetContactListener(nullptr);
  world_.SetContactFilter(nullptr);
}

Vec2 PhysicsWorld::gravity() const { return V2(world_.GetGravity()); }

void PhysicsWorld::SetGravity(Vec2 g) {
  settings_.gravity = g;
  world_.SetGravity(B2(g));
}

// --- bodies ---

PhysicsBody* PhysicsWorld::CreateBody(Rigidbody2D* rb) {
  if (rb->body_) return rb->body_;
  auto rec = std::make_unique<PhysicsBody>();
  rec->object = rb->gameObject();
  rec->rigidbody = rb;
  RefreshChain(*rec);
  Affine2 w = rec->parentWorld * rec->object->transform().LocalMatrix();
  float rot;
  Vec2 scale;
  w.Decompose(rot, scale);
  b2BodyDef def;
  def.position = B2(w.t);
  def.angle = rot * kDeg2Rad;
  def.userData.pointer = reinterpret_cast<uintptr_t>(rec.get());
  rec->body = world_.CreateBody(&def);
  rec->builtScale = scale;
  rec->syncedPosition = rec->body->GetPosition();
  rec->syncedAngle = rec->body->GetAngle();
  rec->seq = nextSeq_++;
  PhysicsBody* raw = rec.get();
  bodies_.push_back(std::move(rec));
  orderDirty_ = true;
  rb->body_ = raw;
  rb->ApplySettings();
  // Colliders here and below that have no nearer body move onto this one at the next flush.
  for (Collider2D* c : rb->gameObject()->GetComponentsInChildren<Collider2D>())
    if (c->enabled() && c->body_ != FindBodyFor(c)) MarkCollider(c);
  return raw;
}

void PhysicsWorld::DestroyBody(Rigidbody2D* rb) {
  PhysicsBody* rec = rb->body_;
  if (!rec) return;
  // A copy, because DetachCollider erases from rec->colliders during the loop.
  std::vector<Collider2D*> riders = rec->colliders;
  for (Collider2D* c : riders) {
    DetachCollider(c);
    // Still wanted: it falls back to an ancestor's body or fixed scenery.
    if (c->isActiveAndEnabled()) MarkCollider(c);
  }
  rb->body_ = nullptr;
  // Must wait until the loop is done: with rigidbody null, detaching the last collider would
  // already have destroyed the record.
  rec->rigidbody = nullptr;
  DestroyRecord(rec);
}

void PhysicsWorld::DestroyRecord(PhysicsBody* rec) {
  for (Collider2D* c : rec->colliders) {
    for (b2Fixture* f : c->fixtures_) rec->body->DestroyFixture(f);
    c->fixtures_.clear();
    c->fixtureKinds_.clear();
    c->body_ = nullptr;
  }
  rec->colliders.clear();
  world_.DestroyBody(rec->body);  // its joints say goodbye first
  Unwatch(*rec, true);
  std::erase(writeOrder_, rec);
  std::erase_if(bodies_, [rec](const auto& p) { return p.get() == rec; });
}

void PhysicsWorld::ApplyMass(PhysicsBody& b) {
  // Starts again from the fixtures' densities, so repeated calls do not pile up. Bodies that are
  // not dynamic, and those whose mass_ is not above 0, keep this result.
  b.body->ResetMassData();
  if (!b.rigidbody || b.body->GetType() != b2_dynamicBody) return;
  const float target = b.rigidbody->mass_;
  if (!(target > 0)) return;
  b2MassData md;
  b.body->GetMassData(&md);
  if (md.mass > 0) {
    // Same distribution, scaled to the set mass; I is about the body origin.
    const float k = target / md.mass;
    // Takes the centre's share out of I, scales the rest and adds the share back for the new mass.
    // Mass 2 with its centre 1 from the origin, I 3 and target 4 give k 2 and I (3 - 2) * 2 + 4 =
    // 6.
    const float cc = b2Dot(md.center, md.center);
    md.I = (md.I - md.mass * cc) * k + target * cc;
  } else {
    md.center.SetZero();
    md.I = 0;
  }
  md.mass = target;
  b.body->SetMassData(&md);
}

// --- colliders and fixtures ---

void PhysicsWorld::MarkCollider(Collider2D* c) {
  c->world_ = this;
  // The flag keeps a collider in the queue once, so a flush builds it once however often it was
  // marked.
  if (c->pending_) return;
  c->pending_ = true;
  pendingColliders_.emplace_back(c);
}

// Takes effect at once, not at the next flush. Box2D does not let fixtures be destroyed during its
// step, so this must not be called from a contact callback; handlers run by Dispatch may cause it.
void PhysicsWorld::RemoveCollider(Collider2D* c) {
  if (c->pending_) {
    c->pending_ = false;
    std::erase(pendingColliders_, Ref<Collider2D>(c));
  }
  DetachCollider(c);
}

void PhysicsWorld::RefreshCollider(Collider2D* c) {
  if (c->body_) BuildFixtures(c, *c->body_, true);
}

// Searches from the collider's own object upwards. A Rigidbody2D that has no body yet is passed
// over; CreateBody marks the affected colliders again once it has one.
PhysicsBody* PhysicsWorld::FindBodyFor(Collider2D* c) {
  for (GameObject* o = c->gameObject(); o; o = o->parent())
    if (auto* rb = o->GetComponent<Rigidbody2D>(); rb && rb->body_) return rb->body_;
  return nullptr;
}

void PhysicsWorld::AttachPending() {
  // Taking the list first means that a collider marked during the loop waits for the next flush
  // and does not disturb the iteration.
  auto list = std::move(pendingColliders_);
  pendingColliders_.clear();
  for (auto& ref : list) {
    Collider2D* c = ref.Get();
    if (!c) continue;
    c->pending_ = false;
    if (c->isActiveAndEnabled()) AttachCollider(c);
  }
}

void PhysicsWorld::AttachCollider(Collider2D* c) {
  PhysicsBody* target = FindBodyFor(c);
  if (!target) {
    // Fixed scenery: colliders of one object share one static body.
    for (Collider2D* o : c->gameObject()->GetComponents<Collider2D>())
      if (o != c && o->body_ && !o->body_->rigidbody) target = o->body_;
  }
  if (target && c->body_ == target) {
    BuildFixtures(c, *target, true);
    return;
  }
  DetachCollider(c);
  if (!target) {
    auto rec = std::make_unique<PhysicsBody>();
    rec->object = c->gameObject();
    RefreshChain(*rec);
    Affine2 w = rec->parentWorld * rec->object->transform().LocalMatrix();
    float rot;
    Vec2 scale;
    w.Decompose(rot, scale);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = B2(w.t);
    def.angle = rot * kDeg2Rad;
    def.userData.pointer = reinterpret_cast<uintptr_t>(rec.get());
    rec->body = world_.CreateBody(&def);
    rec->builtScale = scale;
    rec->syncedPosition = rec->body->GetPosition();
    rec->syncedAngle = rec->body->GetAngle();
    rec->seq = nextSeq_++;
    target = rec.get();
    bodies_.push_back(std::move(rec));
    orderDirty_ = true;
  }
  BuildFixtures(c, *target, false);
}

void PhysicsWorld::DetachCollider(Collider2D* c) {
  PhysicsBody* b = c->body_;
  if (!b) return;
  for (b2Fixture* f : c->fixtures_) b->body->DestroyFixture(f);
  c->fixtures_.clear();
  c->fixtureKinds_.clear();
  c->body_ = nullptr;
  std::erase(b->colliders, c);
  // A scenery record exists only for its colliders. A Rigidbody2D's body stays, and its mass is
  // worked out from the fixtures left.
  if (!b->rigidbody && b->colliders.empty()) DestroyRecord(b);
  else ApplyMass(*b);
}

void PhysicsWorld::BuildFixtures(Collider2D* c, PhysicsBody& b, bool inPlace) {
  // Shapes sit in the body's frame, so the body must stand where its transform says first.
  SyncFromTransform(b);
  std::vector<Collider2D::Shape> shapes;
  c->LocalShapes(shapes);
  // Takes collider space to world space and then into the body's frame. The object's scale stays
  // in m because BodyPose has none.
  Affine2 m = BodyPose(b.body).Inverse() * c->transform().WorldMatrix();
  std::vector<BuiltShape> built = BuildShapes(shapes, m);

  // A fixture cannot change its shape type, so count and kinds must match in order; a concave
  // outline that now splits into three pieces instead of two is built afresh. An empty result goes
  // on to remove the old fixtures.
  bool same = inPlace && c->body_ == &b && built.size() == c->fixtures_.size() && !built.empty();
  for (size_t i = 0; same && i < built.size(); ++i) same = built[i].kind == c->fixtureKinds_[i];
  if (same) {
    // Reshaping in place keeps the fixtures' contacts, so nothing is entered twice.
    for (size_t i = 0; i < built.size(); ++i) {
      b2Fixture* f = c->fixtures_[i];
      built[i].ApplyTo(f->GetShape());
      f->SetSensor(c->isTrigger_);
      f->SetFriction(c->friction_);
      f->SetRestitution(c->bounciness_);
      f->SetDensity(c->density_);
    }
    // Moving the body onto its own pose refreshes the broad-phase boxes of its fixtures.
    b.body->SetTransform(b.body->GetPosition(), b.body->GetAngle());
    ApplyMass(b);
    return;
  }

  // Also reached from an in-place call whose shapes no longer match; c then stays in the body's
  // list and only its fixtures are replaced.
  if (c->body_) {
    for (b2Fixture* f : c->fixtures_) c->body_->body->DestroyFixture(f);
    c->fixtures_.clear();
    c->fixtureKinds_.clear();
  }
  if (c->body_ != &b) {
    if (c->body_) std::erase(c->body_->colliders, c);
    c->body_ = &b;
    b.colliders.push_back(c);
  }
  for (const BuiltShape& s : built) {
    // CreateFixture clones the shape it is given, so these locals may end with each turn of the
    // loop.
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2Shape* shape = s.kind == Collider2D::Shape::Kind::Circle    ? static_cast<b2Shape*>(&circle)
                     : s.kind == Collider2D::Shape::Kind::Polygon ? static_cast<b2Shape*>(&polygon)
                                                                  : static_cast<b2Shape*>(&edge);
    s.ApplyTo(shape);
    b2FixtureDef def;
    def.shape = shape;
    def.density = c->density_;
    def.friction = c->friction_;
    def.restitution = c->bounciness_;
    def.isSensor = c->isTrigger_;
    def.filter.groupIndex = static_cast<int16>(c->group_);
    def.userData.pointer = reinterpret_cast<uintptr_t>(c);
    c->fixtures_.push_back(b.body->CreateFixture(&def));
    c->fixtureKinds_.push_back(s.kind);
  }
  // Creating fixtures resets the mass from their densities, so the set mass is applied after the
  // last one.
  ApplyMass(b);
}

// --- joints ---

void PhysicsWorld::MarkJoint(HingeJoint2D* j) {
  j->world_ = this;
  if (j->pending_) return;
  j->pending_ = true;
  pendingJoints_.emplace_back(j);
}

void PhysicsWorld::RemoveJoint(HingeJoint2D* j) {
  if (j->pending_) {
    j->pending_ = false;
    std::erase(pendingJoints_, Ref<HingeJoint2D>(j));
  }
  if (j->joint_) {
    b2Joint* joint = j->joint_;
    // Both links are cut before the joint is destroyed, so neither side can reach the other
    // afterwards.
    j->joint_ = nullptr;
    joint->GetUserData().pointer = 0;
    world_.DestroyJoint(joint);
  }
}

void PhysicsWorld::Flush() {
  AttachPending();
  // A hinge that is marked again below lands in the new queue, so it is tried once per flush and
  // cannot loop here.
  auto list = std::move(pendingJoints_);
  pendingJoints_.clear();
  for (auto& ref : list) {
    HingeJoint2D* j = ref.Get();
    if (!j) continue;
    j->pending_ = false;
    if (!j->isActiveAndEnabled() || j->joint_) continue;
    if (!j->Join(*this)) MarkJoint(j);  // a body it needs is not in the world yet
  }
}

// --- transform sync ---

uint32_t PhysicsWorld::NewTrack() {
  while (!freeTracks_.empty()) {
    const uint32_t id = freeTracks_.back();
    freeTracks_.pop_back();
    if (watchers_[id - 1].empty()) return id;  // not taken again meanwhile
  }
  watchers_.emplace_back();
  return static_cast<uint32_t>(watchers_.size());
}

void PhysicsWorld::Unwatch(PhysicsBody& b, bool freeEmpty) {
  for (const PhysicsBody::Link& l : b.chain) {
    std::vector<Watch>& list = watchers_[l.track - 1];
    std::erase_if(list, [&b](const Watch& w) { return w.body == &b; });
    if (freeEmpty && list.empty()) freeTracks_.push_back(l.track);
  }
}

void PhysicsWorld::RefreshChain(PhysicsBody& b) {
  const size_t before = b.chain.size();
  // The same objects as before (a move, not a reparent): only the values are read again, and
  // the body stays on the lists it is on.
  size_t same = 0;
  for (GameObject* o = b.object; o && same < before && b.chain[same].object == o; o = o->parent()) ++same;
  if (same == before && same > 0 && !b.chain[same - 1].object->parent()) {
    for (PhysicsBody::Link& l : b.chain) {
      const Transform& t = l.object->transform();
      l.position = t.localPosition();
      l.euler = t.localEulerAngles();
      l.scale = t.localScale();
      l.version = t.version();
    }
  } else {
    RebuildChain(b);
  }
  GameObject* parent = b.object->parent();
  b.parentWorld = parent ? parent->transform().WorldMatrix() : Affine2{};
  b.parentInverse = b.parentWorld.Inverse();
  Vec2 scale;
  b.parentWorld.Decompose(b.parentRotation, scale);
  b.parentMirrored = b.parentWorld.Det() < 0;
}

void PhysicsWorld::RebuildChain(PhysicsBody& b) {
  const size_t before = b.chain.size();
  // The objects usually keep their ids: only those left unwatched once the chain is read
  // again are handed back.
  Unwatch(b, false);
  oldChain_.swap(b.chain);
  b.chain.clear();
  for (GameObject* o = b.object; o; o = o->parent()) {
    Transform& t = o->transform();
    // An object keeps its id while it has one: its moves reach every body it is part of.
    uint32_t id = t.trackId();
    if (id == 0 || id > watchers_.size()) {
      id = NewTrack();
      t.SetTrackId(id);
    }
    watchers_[id - 1].push_back({&b, static_cast<uint32_t>(b.chain.size())});
    b.chain.push_back({o, t.localPosition(), t.localEulerAngles(), t.localScale(), t.version(), id});
  }
  for (const PhysicsBody::Link& l : oldChain_)
    if (watchers_[l.track - 1].empty()) freeTracks_.push_back(l.track);
  oldChain_.clear();
  if (b.chain.size() != before) orderDirty_ = true;
}

bool PhysicsWorld::ChainChanged(const PhysicsBody& b, size_t from) const {
  size_t i = 0;
  const GameObject* o = b.object;
  for (; o; o = o->parent(), ++i) {
    if (i >= b.chain.size()) return true;
    const PhysicsBody::Link& l = b.chain[i];
    if (l.object != o) return true;
    if (i < from) continue;
    const Transform& t = o->transform();
    if (t.version() == l.version) continue;  // not written since: the values hold
    // Written, perhaps to the same values: only a real change counts.
    if (t.localPosition() != l.position || t.localEulerAngles() != l.euler ||
        t.localScale() != l.scale)
      return true;
    l.version = t.version();
  }
  return i != b.chain.size();
}

void PhysicsWorld::SyncFromTransform(PhysicsBody& b) {
  if (b.rebuilding || !ChainChanged(b, 0)) return;
  RefreshChain(b);
  Affine2 w = b.parentWorld * b.object->transform().LocalMatrix();
  float rot;
  Vec2 scale;
  w.Decompose(rot, scale);
  const b2Vec2 p = B2(w.t);
  const float current = b.body->GetAngle();
  // Keep the angle continuous (Box2D's is not wrapped), so joint limits see no jump.
  const float turn = std::remainder(rot * kDeg2Rad - current, 2.0f * b2_pi);
  if (!(NearlySame(V2(p), V2(b.body->GetPosition())) && std::fabs(turn) < 1e-6f)) {
    b.body->SetTransform(p, current + turn);
    if (b.body->GetType() != b2_staticBody) b.body->SetAwake(true);
  }
  b.syncedPosition = b.body->GetPosition();
  b.syncedAngle = b.body->GetAngle();
  if (!NearlySame(scale, b.builtScale)) {
    b.builtScale = scale;
    b.rebuilding = true;
    for (Collider2D* c : std::vector<Collider2D*>(b.colliders)) BuildFixtures(c, b, true);
    b.rebuilding = false;
  }
}

void PhysicsWorld::SyncToBodies() {
  // Only bodies with an object in their chain that changed or was reparented since the last
  // step can be out of place; the objects of every chain are tracked, so they say so.
  engine_.world().TakeTrackedMoves(moved_);
  if (moved_.empty()) return;
  dirty_.clear();
  for (GameObject* o : moved_) {
    const Transform& t = o->transform();
    const uint32_t id = t.trackId();
    if (id == 0 || id > watchers_.size()) continue;
    for (const Watch& w : watchers_[id - 1]) {
      PhysicsBody* b = w.body;
      // A body whose link already holds the object's values and parent (its own pose, written
      // back by the last step) has nothing to take from it.
      const PhysicsBody::Link& l = b->chain[w.link];
      const GameObject* above = w.link + 1 < b->chain.size() ? b->chain[w.link + 1].object : nullptr;
      if (b->dirty || (l.object == o && l.version == t.version() && above == o->parent())) continue;
      b->dirty = true;
      dirty_.push_back(b);
    }
  }
  // In the order the bodies were made, as a pass over all of them goes: the broad phase pairs
  // the bodies it is told of in that order, and the step must not depend on who moved first.
  std::sort(dirty_.begin(), dirty_.end(),
            [](const PhysicsBody* x, const PhysicsBody* y) { return x->seq < y->seq; });
  for (PhysicsBody* b : dirty_) {
    b->dirty = false;
    SyncFromTransform(*b);
  }
}

void PhysicsWorld::SyncFromBodies() {
  if (orderDirty_) {
    writeOrder_.clear();
    for (auto& b : bodies_) writeOrder_.push_back(b.get());
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](const PhysicsBody* x, const PhysicsBody* y) {
                       return x->chain.size() < y->chain.size();
                     });
    orderDirty_ = false;
  }
  for (PhysicsBody* b : writeOrder_) {
    if (!b->rigidbody || b->body->GetType() == b2_staticBody) continue;
    const b2Vec2 p = b->body->GetPosition();
    const float a = b->body->GetAngle();
    if (p == b->syncedPosition && a == b->syncedAngle) continue;
    // A parent body written just before moves this object's frame.
    if (ChainChanged(*b, 1)) RefreshChain(*b);
    Transform& t = b->object->transform();
    Vec3 lp = t.localPosition(), le = t.localEulerAngles();
    const float deg = a * kRad2Deg;
    if (!b->object->parent()) {
      lp = {p.x, p.y, lp.z};
      le.z = mathf::WrapAngle(deg);
    } else {
      Vec2 l = b->parentInverse.Transform(V2(p));
      lp = {l.x, l.y, lp.z};
      // Under a mirrored parent a turn one way shows as a turn the other way.
      le.z = mathf::WrapAngle(b->parentMirrored ? b->parentRotation - deg : deg - b->parentRotation);
    }
    t.SetLocalPosition(lp);
    t.SetLocalEulerAngles(le);
    b->chain[0].position = lp;
    b->chain[0].euler = le;
    // The link now holds what the transform does, unless a value never equals itself (NaN),
    // which is compared again each step as before.
    PhysicsBody::Link& self = b->chain[0];
    if (self.position == lp && self.euler == le && self.scale == t.localScale()) self.version = t.version();
    b->syncedPosition = p;
    b->syncedAngle = a;
  }
}

// --- the step ---

double PhysicsWorld::stepSecondsThisFrame() const {
  // Gives 0 in a frame where no step was timed, instead of the time from an earlier frame.
  return timed_ && timedFrame_ == engine_.clock().frameCount() ? timedSeconds_ : 0.0;
}

void PhysicsWorld::FixedStep(float dt) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = timed_ ? Clock::now() : Clock::time_point{};
  Flush();
  SyncToBodies();
  bullets_.clear();
  for (auto& b : bodies_)
    if (b->body->IsBullet() && b->body->GetType() == b2_dynamicBody && b->body->IsAwake())
      bullets_.emplace_back(b.get(), b->body->GetTransform());
  world_.Step(dt, settings_.velocityIterations, settings_.positionIterations);
  if (!bullets_.empty()) SweepBullets(bullets_);
  SyncFromBodies();
  if (timed_) {
    const uint64_t frame = engine_.clock().frameCount();
    if (frame != timedFrame_) timedSeconds_ = 0;
    timedFrame_ = frame;
    timedSeconds_ += std::chrono::duration<double>(Clock::now() - start).count();
  }
  Dispatch();
}

// --- bullet sweeps against triggers ---

void PhysicsWorld::SweepBullets(const std::vector<std::pair<PhysicsBody*, b2Transform>>& before) {
  // Box2D's continuous collision ignores sensors, so a bullet can cross a thin trigger within one
  // step: at 100 m/s and 0.02 s it moves 2 m and may never be found inside a trigger 0.5 m wide.
  struct Hit {
    float t;
    Collider2D* bullet;
    Collider2D* trigger;
  };
  std::vector<Hit> hits;
  std::vector<uint64_t> seen;
  for (const auto& [rec, xf0] : before) {
    b2Body* body = rec->body;
    const b2Transform xf1 = body->GetTransform();
    if (xf0.p == xf1.p && xf0.q.s == xf1.q.s && xf0.q.c == xf1.q.c) continue;
    hits.clear();
    seen.clear();
    // After the step the body's broad-phase box covers its whole sweep, so every trigger it
    // may have crossed has a contact with it by now; one not touching is a candidate. (A
    // touching one was inside at the start and has been reported.)
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
      b2Contact* k = ce->contact;
      if (k->IsTouching()) continue;
      // The bullet's fixture may be on either side of the contact.
      const bool mineIsA = k->GetFixtureA()->GetBody() == body;
      b2Fixture* f = mineIsA ? k->GetFixtureA() : k->GetFixtureB();
      b2Fixture* g = mineIsA ? k->GetFixtureB() : k->GetFixtureA();
      // Only a solid fixture of the bullet against a trigger is swept.
      if (f->IsSensor() || !g->IsSensor()) continue;
      const int32 child = mineIsA ? k->GetChildIndexA() : k->GetChildIndexB();
      const int32 oc = mineIsA ? k->GetChildIndexB() : k->GetChildIndexA();
      const b2Shape* shape = f->GetShape();
      const b2Shape* other = g->GetShape();
      const b2Transform xfB = g->GetBody()->GetTransform();
      b2AABB a0, a1, swept, tight;
      shape->ComputeAABB(&a0, xf0, child);
      shape->ComputeAABB(&a1, xf1, child);
      swept.Combine(a0, a1);
      other->ComputeAABB(&tight, xfB, oc);
      // Contacts come from enlarged broad-phase boxes; this cheap test with exact boxes drops far
      // misses before the time of impact is worked out.
      if (!b2TestOverlap(tight, swept)) continue;
      b2TOIInput in;
      in.proxyA.Set(shape, child);
      in.proxyB.Set(other, oc);
      // A Box2D sweep follows the centre of mass, not the body's origin.
      const b2Vec2 lc = body->GetLocalCenter();
      in.sweepA.localCenter = lc;
      in.sweepA.c0 = b2Mul(xf0, lc);
      in.sweepA.c = b2Mul(xf1, lc);
      in.sweepA.a0 = xf0.q.GetAngle();
      // Takes the shorter way round: from 170 to -170 degrees the sweep turns by 20, not by -340.
      in.sweepA.a = in.sweepA.a0 + std::remainder(xf1.q.GetAngle() - in.sweepA.a0, 2 * b2_pi);
      in.sweepA.alpha0 = 0;
      in.sweepB.localCenter.SetZero();
      // The trigger is treated as standing still at its pose after the step.
      in.sweepB.c0 = in.sweepB.c = xfB.p;
      in.sweepB.a0 = in.sweepB.a = xfB.q.GetAngle();
      in.sweepB.alpha0 = 0;
      in.tMax = 1;
      b2TOIOutput out;
      b2TimeOfImpact(&out, &in);
      if (out.state != b2TOIOutput::e_touching && out.state != b2TOIOutput::e_overlapped) continue;
      // Inside at the start: entered before. Inside at the end: the next step's contact
      // reports it. Only a pass clean through is this sweep's to report.
      if (out.state == b2TOIOutput::e_overlapped && b2TestOverlap(shape, child, other, oc, xf0, xfB))
        continue;
      if (b2TestOverlap(shape, child, other, oc, xf1, xfB)) continue;
      hits.push_back({out.t, ColliderOf(f), ColliderOf(g)});
    }
    // In the order the body met them; one entry per pair of colliders.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.t < y.t; });
    for (const Hit& h : hits) {
      if (!h.bullet || !h.trigger) continue;
      uint64_t key = PairKey(h.bullet, h.trigger);
      // seen covers several fixtures crossing the same trigger; touching_ covers a pair already in
      // contact through other fixtures.
      if (std::find(seen.begin(), seen.end(), key) != seen.end() || touching_.count(key)) continue;
      seen.push_back(key);
      ContactEvent e;
      e.a = h.bullet;
      e.b = h.trigger;
      e.trigger = true;
      e.velocityA = V2(body->GetLinearVelocity());
      events_.push_back(e);
    }
  }
}

// --- contact events and their dispatch ---

void PhysicsWorld::OnBeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* ca = ColliderOf(fa);
  Collider2D* cb = ColliderOf(fb);
  if (!ca || !cb) return;
  // Colliders with several fixtures can have several contacts at once, so these are counted.
  // Landing on two edges of one line takes the count from 0 to 1, which is reported, and then to
  // 2, which is not.
  if (ca->fixtures_.size() > 1 || cb->fixtures_.size() > 1)
    if (touching_[PairKey(ca, cb)]++ > 0) return;  // the colliders already touch elsewhere
  ContactEvent e;
  e.a = ca;
  e.b = cb;
  e.trigger = fa->IsSensor() || fb->IsSensor();
  // Box2D makes no contact points for sensors, so a trigger event leaves points and normal at
  // zero.
  if (!e.trigger) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    e.pointCount = contact->GetManifold()->pointCount;
    e.normal = V2(wm.normal);
    for (int i = 0; i < e.pointCount && i < 2; ++i) {
      e.points[i] = V2(wm.points[i]);
      e.separations[i] = wm.separations[i];
    }
  }
  e.velocityA = V2(fa->GetBody()->GetLinearVelocity());
  e.velocityB = V2(fb->GetBody()->GetLinearVelocity());
  events_.push_back(e);
}

void PhysicsWorld::OnEndContact(b2Contact* contact) {
  Collider2D* ca = ColliderOf(contact->GetFixtureA());
  Collider2D* cb = ColliderOf(contact->GetFixtureB());
  if (!ca || !cb || touching_.empty()) return;
  // Pairs of single-fixture colliders were not counted and are not found. Erasing the entry at 0
  // lets the next touch be reported.
  auto it = touching_.find(PairKey(ca, cb));
  if (it != touching_.end() && --it->second <= 0) touching_.erase(it);
}

namespace {

/// Calls `hook` on every enabled component of an active object. Components marked for
/// destruction this frame still hear of the contact that doomed them.
template <class F>
void Deliver(GameObject* obj, const char* hookName, F&& hook) {
  if (!obj || !obj->activeInHierarchy()) return;
  // Refs are collected first because a hook may add or destroy components and so change the list
  // being walked.
  std::vector<Ref<Component>> comps;
  comps.reserve(obj->components().size());
  for (auto& c : obj->components()) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.Get();
    // An earlier hook may have destroyed or disabled this component, or deactivated the object.
    if (!c || !c->enabled() || !obj->activeInHierarchy()) continue;
    // One throwing handler must not keep the contact from the components after it.
    try {
      hook(c);
    } catch (const std::exception& e) {
      Log::Error("{} of {} on '{}' threw: {}", hookName, c->TypeName(), c->name(), e.what());
    }
  }
}

}  // namespace

void PhysicsWorld::Dispatch() {
  if (events_.empty()) return;
  // Moved out so that handlers cannot disturb the loop by way of events_.
  auto events = std::move(events_);
  events_.clear();
  for (const ContactEvent& e : events) {
    for (int side = 0; side < 2; ++side) {
      // Looked up for each side in turn: if the first side's handlers destroyed a collider, the
      // second side is not called.
      Collider2D* self = (side == 0 ? e.a : e.b).Get();
      Collider2D* other = (side == 0 ? e.b : e.a).Get();
      if (!self || !other) break;
      GameObject* obj = self->gameObject();
      if (e.trigger) {
        Deliver(obj, "OnTriggerEnter2D", [&](Component* c) {
          // Looked up again for each component, since the one before it may have destroyed the
          // other collider.
          if (Collider2D* o = (side == 0 ? e.b : e.a).Get()) c->OnTriggerEnter2D(o);
        });
        continue;
      }
      Collision2D col;
      col.collider = other;
      col.rigidbody = other->attachedRigidbody();
      col.gameObject = other->gameObject();
      col.otherCollider = self;
      col.otherRigidbody = self->attachedRigidbody();
      // The stored normal points from a to b, and a handler expects it towards its own side: for a
      // ball a on ground b, {0, -1} becomes {0, 1}.
      const Vec2 n = side == 0 ? -e.normal : e.normal;
      for (int i = 0; i < e.pointCount; ++i) col.contacts.push_back({e.points[i], n, e.separations[i]});
      // Each side gets its own view: 5 m/s for a and -2 for b along one axis give 7 to a and -7 to
      // b.
      col.relativeVelocity = side == 0 ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
      Deliver(obj, "OnCollisionEnter2D", [&](Component* c) { c->OnCollisionEnter2D(col); });
    }
  }
}

Transform* Collision2D::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

}  // namespace vellaby
