/*
 * Carries an icicle from hanging through cracked to falling and shattered. "Damage" messages count
 * hits until Fall hands the body over to physics. From then on, trigger contacts cut ropes on the
 * way down, and the first solid contact other than an arrow passes on damage and ends in Shatter.
 * The flags falling_ and shattered_ decide which of these handlers may act.
 */
#include "level/icicle.h"

#include "audio/audio_controller.h"
#include "level/arrow.h"
#include "level/game_manager.h"
#include "level/level_props.h"
#include "platform/core/content_error.h"
#include "platform/core/log.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/hinge_joint_2d.h"
#include "platform/physics/rigidbody_2d.h"
#include "platform/render/sprite_renderer.h"

namespace vellaby {

Icicle::Icicle() { Listen("Damage", &Icicle::Damage); }

void Icicle::Describe(Fields& f) {
  f("hitsToBreak", hitsToBreak);
  f("crackedSprite", crackedSprite);
  f("ShatterFX", ShatterFX);
}

void Icicle::Awake() {
  // It hangs until struck, whatever the prefab says of its body.
  if (auto* rb = gameObject()->GetComponent<Rigidbody2D>()) rb->SetIsKinematic(true);
  LevelProps::Report(*this, "hanging");
}

void Icicle::Damage() {
  if (falling_ || shattered_) return;
  ++hits_;
  // With hitsToBreak at 2 the first hit cracks the ice and the second drops it; at 1 it falls at
  // once and never shows the crack.
  if (hits_ < hitsToBreak) {
    if (crackedSprite)
      if (auto* sr = gameObject()->GetComponent<SpriteRenderer>()) sr->sprite = crackedSprite;
    LevelProps::Report(*this, "cracked");
    return;
  }
  Fall();
}

void Icicle::Fall() {
  falling_ = true;
  if (auto* rb = gameObject()->GetComponent<Rigidbody2D>()) {
    rb->SetIsKinematic(false);
    // Both speeds are cleared so the fall starts from rest.
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
  }
  AudioController::Play(&AudioController::ObstacleHit);
  LevelProps::Report(*this, "falling");
}

void Icicle::OnTriggerEnter2D(Collider2D* other) {
  if (!falling_ || shattered_ || !other) return;
  GameObject* obj = other->gameObject();
  if (!obj->CompareTag("Rope")) return;
  GameObject* p = obj->parent();
  GameObject* girl = p ? p->parent() : nullptr;
  // A rope has several segments, and the ice may touch more than one. The insert fails for a
  // character already in the set, so each is rescued once and only the first segment touched is
  // cut.
  if (!cut_.insert(Arrow::IdentityOf(girl)).second) return;
  SendMessage(girl, "Rescued");
  if (auto* hinge = obj->GetComponent<HingeJoint2D>()) hinge->SetEnabled(false);
  AudioController::Play(&AudioController::RopeCut);
}

void Icicle::OnCollisionEnter2D(const Collision2D& c) {
  if (!falling_ || shattered_ || !c.gameObject) return;
  GameObject* other = c.gameObject;
  // An arrow that meets it in the air sticks in it; the ice goes on falling.
  if (other->CompareTag("Arrow")) return;
  // A body part sits two levels below its character, which is the one that handles "Damage";
  // anything else gets the message itself.
  if (other->CompareTag("Body")) {
    GameObject* p = other->parent();
    SendMessage(p ? p->parent() : nullptr, "Damage");
  } else {
    SendMessage(other, "Damage");
  }
  Shatter();
}

void Icicle::Shatter() {
  // Set first, so a further contact or hit finds the handlers closed.
  shattered_ = true;
  if (auto* sr = gameObject()->GetComponent<SpriteRenderer>()) sr->SetEnabled(false);
  if (ShatterFX) {
    // An effect that cannot be created is logged and dropped; the steps below still run, so the
    // level is not left waiting.
    try {
      Instantiate(ShatterFX, transform().position(), Vec3{0, 0, 0});
    } catch (const ContentError& e) {
      Log::Error("icicle shatter effect: {}", e.what());
      ShatterFX = {};
    }
  }
  AudioController::Play(&AudioController::ObstacleHit);
  LevelProps::Report(*this, "shattered");
  // Cleared before ArrowFinish is called, so by then this icicle no longer has itself down as
  // falling.
  falling_ = false;
  Destroy(gameObject());
  // Out of arrows with a climber still hanging, the level waited for this ice.
  if (GameManager* gm = GameManager::Find()) gm->ArrowFinish();
}

}  // namespace vellaby
