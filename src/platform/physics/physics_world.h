#pragma once
// The physics world of one engine: a Box2D world behind the Rigidbody2D, collider and joint
// components, stepped at the fixed step. Reach it as Engine::Service<PhysicsWorld>().
//
// One fixed step, in order:
//   1. colliders that changed get their fixtures, waiting joints are made;
//   2. bodies whose object was moved by code (or rides on a moved parent) are put where their
//      transform says; the rest keep their exact simulated pose, so nothing drifts;
//   3. the Box2D step;
//   4. fast ("bullet") bodies are swept against triggers, which Box2D's continuous collision
//      skips, so a fast arrow cannot jump over a thin rope;
//   5. moved bodies write their pose back into their transforms, parents before children;
//   6. the contact and trigger events copied during the step go to every enabled component of
//      both objects. The world is unlocked by then: handlers may create, destroy, reparent,
//      deactivate and switch body types.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace vellaby {

class Collider2D;
class GameObject;
class HingeJoint2D;
class Rigidbody2D;

/// The most velocity or position iterations "config/physics.json" may ask of each step.
inline constexpr int kMaxSolverIterations = 100;
/// The largest gravity on either axis it may set, in units per second squared.
inline constexpr float kMaxGravity = 1000.0f;

/// The content file "config/physics.json" may set these; missing members keep the defaults.
struct PhysicsSettings {
  Vec2 gravity{0.0f, -9.81f};
  /// Seconds per physics step; becomes the clock's fixed step.
  float fixedDeltaTime = 0.02f;
  int velocityIterations = 8;
  int positionIterations = 3;

  void Describe(Fields& f) {
    f("gravity", gravity);
    f("fixedDeltaTime", fixedDeltaTime);
    f("velocityIterations", velocityIterations);
    f("positionIterations", positionIterations);
  }
};

/// One Box2D body and how its object's transform looked when the two last agreed.
struct PhysicsBody {
  b2Body* body = nullptr;
  GameObject* object = nullptr;
  /// Null for the fixed body that carries the colliders of an object without a Rigidbody2D.
  Rigidbody2D* rigidbody = nullptr;
  std::vector<Collider2D*> colliders;

  /// The object and its ancestors (self first) with the local values last seen.
  struct Link {
    GameObject* object;
    Vec3 position, euler, scale;
    /// The transform's version when these values were last seen to hold: while it reads the
    /// same, they still do, and the step need not compare them.
    mutable uint32_t version;
    /// The object's track id: the list of bodies this object's moves send to be synced.
    uint32_t track;
  };
  std::vector<Link> chain;
  Affine2 parentWorld;     // world matrix of the parent, from `chain`
  Affine2 parentInverse;
  float parentRotation = 0;  // degrees
  bool parentMirrored = false;
  Vec2 builtScale{1, 1};   // world scale the fixtures were built at
  b2Vec2 syncedPosition{0, 0};
  float syncedAngle = 0;   // radians, as Box2D keeps it
  /// Set while SyncFromTransform rebuilds the fixtures: BuildFixtures syncs the body first, and
  /// a scale that never compares equal to itself (a pose far past float range) must not send
  /// the two round each other again.
  bool rebuilding = false;
  /// In the step's list of bodies to sync from their transforms.
  bool dirty = false;
  /// Made before every body with a larger one: bodies sync in the order they were made.
  uint64_t seq = 0;
};

class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void FixedStep(float dt) override;

  const PhysicsSettings& settings() const { return settings_; }
  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  b2World& box2d() { return world_; }
  /// A static body at the origin that hinges without a connected body hold on to.
  b2Body* groundBody() const { return ground_; }
  Engine& engine() const { return engine_; }
  size_t bodyCount() const { return bodies_.size(); }
  /// While on, the real time of the steps (without the contact handlers) is summed per frame;
  /// off by default, so an untimed frame pays nothing for it.
  void SetTimed(bool on) { timed_ = on; }
  /// Real seconds the steps of the current frame took so far; 0 when untimed.
  double stepSecondsThisFrame() const;

  /// Brings colliders and joints that changed since the last step into the world now.
  void Flush();

  // --- for the physics components ---
  PhysicsBody* CreateBody(Rigidbody2D* rb);
  void DestroyBody(Rigidbody2D* rb);
  /// The collider gets its fixtures at the next flush.
  void MarkCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  /// Rebuilds the collider's fixtures now if it has any (geometry or flags changed).
  void RefreshCollider(Collider2D* c);
  void MarkJoint(HingeJoint2D* j);
  void RemoveJoint(HingeJoint2D* j);
  /// Puts the body where its transform says if code moved the object since the last sync.
  void SyncFromTransform(PhysicsBody& b);
  /// Applies a Rigidbody2D's mass to its body after the fixtures changed.
  static void ApplyMass(PhysicsBody& b);

 private:
  class Listener;
  struct ContactEvent;

  void AttachPending();
  void AttachCollider(Collider2D* c);
  void DetachCollider(Collider2D* c);
  PhysicsBody* FindBodyFor(Collider2D* c);
  void BuildFixtures(Collider2D* c, PhysicsBody& b, bool inPlace);
  void DestroyRecord(PhysicsBody* b);
  void RefreshChain(PhysicsBody& b);
  /// Reads the chain afresh, objects and lists included.
  void RebuildChain(PhysicsBody& b);
  /// Takes the body off the lists of the objects of its chain; with `freeEmpty`, lists left
  /// empty give their ids back.
  void Unwatch(PhysicsBody& b, bool freeEmpty);
  uint32_t NewTrack();
  /// Whether the object (from link `from`: 0 self, 1 the parent) changed since the snapshot.
  bool ChainChanged(const PhysicsBody& b, size_t from) const;
  void SyncToBodies();
  void SyncFromBodies();
  void SweepBullets(const std::vector<std::pair<PhysicsBody*, b2Transform>>& before);
  void Dispatch();
  void OnBeginContact(b2Contact* contact);
  void OnEndContact(b2Contact* contact);

  Engine& engine_;
  PhysicsSettings settings_;
  b2World world_;
  std::unique_ptr<Listener> listener_;
  b2Body* ground_ = nullptr;
  std::vector<std::unique_ptr<PhysicsBody>> bodies_;
  std::vector<PhysicsBody*> writeOrder_;  // parents before children
  bool orderDirty_ = true;
  uint64_t nextSeq_ = 0;
  // Per track id (less one): the bodies whose chain holds an object of that id. Ids whose list
  // emptied are handed out again; an object still carrying such an id only costs a look.
  struct Watch {
    PhysicsBody* body;
    uint32_t link;  // where the object stands in the body's chain
  };
  std::vector<std::vector<Watch>> watchers_;
  std::vector<uint32_t> freeTracks_;
  // Kept between steps so a step does not allocate.
  std::vector<GameObject*> moved_;
  std::vector<PhysicsBody*> dirty_;
  std::vector<PhysicsBody::Link> oldChain_;
  std::vector<std::pair<PhysicsBody*, b2Transform>> bullets_;
  std::vector<Ref<Collider2D>> pendingColliders_;
  std::vector<Ref<HingeJoint2D>> pendingJoints_;
  std::vector<ContactEvent> events_;
  // Touching fixture pairs per collider pair, for colliders made of several fixtures.
  std::unordered_map<uint64_t, int> touching_;
  bool timed_ = false;
  uint64_t timedFrame_ = 0;
  double timedSeconds_ = 0;
};

}  // namespace vellaby
