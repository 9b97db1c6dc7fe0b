/*
 * Carries an arrow from waiting on the bow, through flight, to the hit that ends it. Fire frees
 * the body and sets isFiring, which lets Update turn the arrow along its velocity and lets one
 * solid collision count. That collision sends the damage, freezes the arrow, reports ArrowFinish
 * and hands the arrow to the engine's shared queue of stuck arrows. Trigger contacts take a
 * separate path: ropes and teleport targets are handled there without the arrow sticking.
 */
#include "level/arrow.h"

#include <cmath>
#include <deque>

#include "audio/audio_controller.h"
#include "level/game_manager.h"
#include "platform/core/content_error.h"
#include "platform/core/engine_slot.h"
#include "platform/core/math.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/hinge_joint_2d.h"

namespace vellaby {
namespace {

/// The stuck arrows of an engine, oldest first.
struct StuckArrows {
  std::deque<Ref<GameObject>> arrows;
  void Prune() {
    // Stuck arrows can be destroyed from elsewhere, so empty and dying references are dropped
    // before the queue is counted.
    std::erase_if(arrows, [](const Ref<GameObject>& r) { return !r || r->IsDestroying(); });
  }
};

}  // namespace

Arrow::Arrow() {
  Listen("Fire", [this](const MessageArg& a) { Fire(ArgFloat(a)); });
}

void Arrow::Describe(Fields& f) {
  f("belongHelper", belongHelper);
  f("fireSound", fireSound);
  f("ropeSound", ropeSound);
  f("staticSound", staticSound);
  f("hitVfx", hitVfx);
}

// Holds the body kinematic so that physics does not move a waiting arrow. It runs on every enable
// as well as on Awake, and Fire does nothing until it has found a body.
void Arrow::TakeBody() {
  rig = gameObject()->GetComponent<Rigidbody2D>();
  if (rig) rig->SetIsKinematic(true);
}

void Arrow::Awake() { TakeBody(); }
void Arrow::OnEnable() { TakeBody(); }

int64_t Arrow::IdentityOf(const GameObject* obj) {
  if (!obj) return 0;
  HandleId h = obj->Handle();
  // Generation fills the high 32 bits and index the low ones: generation 2, index 5 gives
  // 8589934597. A reused index with a new generation therefore counts as another object.
  return (static_cast<int64_t>(h.generation) << 32) | h.index;
}

void Arrow::Fire(float force) {
  if (!rig) return;
  // A kinematic body ignores forces, so this has to come before AddRelativeForce.
  rig->SetIsKinematic(false);
  transform().SetParent(nullptr, true);
  isFiring = true;
  rig->AddRelativeForce({force, 0}, ForceMode2D::Force);
  AudioController::Play(&AudioController::Shoot);
}

void Arrow::Update() {
  if (!isFiring || !rig) return;
  Vec2 v = rig->velocity();
  if (v.x == 0 && v.y == 0) return;  // no direction to face yet
  float a = std::atan2(v.y, v.x) * kRad2Deg;
  // A left-facing archer shoots with a negative force, so its arrow flies along its own negative x
  // axis. A velocity of (-3, 3) gives 135 degrees, which becomes 315 and keeps the mirrored arrow
  // in line with its path.
  if (!belongHelper && v.x < 0) a += 180;
  transform().SetEulerAngles({0, 0, a});
}

void Arrow::OnCollisionEnter2D(const Collision2D& c) {
  if (!isFiring || !c.gameObject) return;
  GameObject* other = c.gameObject;
  if (other->CompareTag("Body")) {
    // The collider struck belongs to a body part, and the damage goes to the object two levels
    // above it.
    GameObject* p = other->parent();
    SendMessage(p ? p->parent() : nullptr, "Damage");
  } else {
    SendMessage(other, "Damage");
    if (!other->CompareTag("Animal")) AudioController::Play(&AudioController::ObstacleHit);
  }
  if (c.contacts.empty()) SpawnHitVfx(transform().position());
  else SpawnHitVfx({c.contacts.front().point.x, c.contacts.front().point.y, 0});
  // Anything not static may move, so the arrow becomes its child and rides along from the contact
  // point. A target already being destroyed is not taken as a parent.
  if (!other->isStatic && !other->IsDestroying()) {
    transform().SetParent(&other->transform(), true);
    if (!c.contacts.empty()) {
      Vec2 p = c.contacts.front().point;
      transform().SetPosition({p.x, p.y, 0});
    }
  }
  // Clearing this makes the check at the top drop further contacts, so one shot reports a single
  // solid hit.
  isFiring = false;
  if (rig) {
    rig->SetIsKinematic(true);
    rig->SetVelocity({0, 0});
    rig->SetAngularVelocity(0);
  }
  if (auto* box = gameObject()->GetComponent<BoxCollider2D>()) box->SetEnabled(false);
  GameManager::Ins()->ArrowFinish();
  SetEnabled(false);
  KeepStuck();
}

void Arrow::KeepStuck() {
  StuckArrows& stuck = CurrentSlot<StuckArrows>();
  stuck.Prune();
  stuck.arrows.emplace_back(gameObject());
  // With 32 already kept, the new arrow makes 33 and the loop removes the oldest one.
  while (stuck.arrows.size() > kMaxStuckArrows) {
    // Whatever it rode on goes on without it: a stuck arrow has no collider left.
    Destroy(stuck.arrows.front().Get());
    stuck.arrows.pop_front();
  }
}

Json Arrow::DumpState() {
  int live = 0, flying = 0;
  for (Arrow* a : FindObjectsOfType<Arrow>(true)) {
    ++live;
    if (a->isFiring) ++flying;
  }
  StuckArrows& stuck = CurrentSlot<StuckArrows>();
  stuck.Prune();
  return {{"live", live}, {"flying", flying}, {"stuck", stuck.arrows.size()}};
}

void Arrow::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* obj = other->gameObject();
  if (obj->CompareTag("Rope")) {
    GameObject* p = obj->parent();
    GameObject* girl = p ? p->parent() : nullptr;
    int64_t id = IdentityOf(girl);
    // Touching the same character's rope twice in a row rescues once. GirlID starts at 0, the
    // identity of null, so a first rope with no character above it is skipped too.
    if (id == GirlID) return;
    GirlID = id;
    SendMessage(girl, "Rescued");
    if (auto* hinge = obj->GetComponent<HingeJoint2D>()) hinge->SetEnabled(false);
    AudioController::Play(&AudioController::RopeCut);
    return;
  }
  SendMessage(obj, "Damage");
  if (obj->CompareTag("Teleport")) {
    // A teleport ends the shot without a solid hit, so the finish is reported here before the
    // arrow is destroyed.
    GameManager::Ins()->ArrowFinish();
    Destroy(gameObject());
    AudioController::Play(&AudioController::Teleport);
  }
}

void Arrow::SpawnHitVfx(Vec3 at) {
  if (!hitVfx) return;
  try {
    Instantiate(hitVfx, at, Vec3{0, 0, transform().rotation()});
  } catch (const ContentError& e) {
    // A broken effect must not stop the arrow from sticking; say so once and go on without it.
    Log::Error("arrow hit effect: {}", e.what());
    hitVfx = {};
  }
}

}  // namespace vellaby
