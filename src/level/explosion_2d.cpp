/*
 * Update counts the fuse down and sets exploded, which lets FixedUpdate grow the circle and lets
 * trigger entries push bodies. Once the circle is full size the component disables itself.
 */
#include "level/explosion_2d.h"

#include "audio/audio_controller.h"
#include "level/level_props.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

void Explosion2D::Describe(Fields& f) {
  f("explosionTimer", explosionTimer);
  f("explosionRate", explosionRate);
  f("explosionSize", explosionSize);
  f("explosionForce", explosionForce);
  f("current_radius", current_radius);
  f("explodeY", explodeY);
  f("explodeX", explodeX);
  f("exploded", exploded);
  f("explosion_radius", explosion_radius);
}

void Explosion2D::Awake() { LevelProps::Report(*this, "waiting"); }

void Explosion2D::Start() {
  if (!gameObject()->GetComponent<CircleCollider2D>())
    gameObject()->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
  explosion_radius = gameObject()->GetComponent<CircleCollider2D>();
  AudioController::Play(&AudioController::BombExplode);
}

void Explosion2D::Update() {
  explosionTimer -= Time::deltaTime();
  // The test is strict, so a timer of 0 goes off in the first Update with time passing.
  if (explosionTimer < 0 && !exploded) {
    exploded = true;
    LevelProps::Report(*this, "growing");
  }
}

void Explosion2D::FixedUpdate() {
  if (!exploded) return;
  // With rate 1 and size 2 the radius goes 1, 2, and the third step ends the growth. A rate that
  // does not divide the size overshoots: 1.5 gives 1.5, then 3.
  if (current_radius < explosionSize) {
    current_radius += explosionRate;
  } else {
    SetEnabled(false);
    // With no force left, a body entering the full circle later gets no push.
    explosionForce = 0;
    LevelProps::Report(*this, "spent");
  }
  if (explosion_radius) explosion_radius->SetRadius(current_radius);
}

void Explosion2D::OnDestroy() { LevelProps::Leave(*this); }

void Explosion2D::OnTriggerEnter2D(Collider2D* other) {
  if (!exploded || !other) return;
  auto* rb = other->gameObject()->GetComponent<Rigidbody2D>();
  if (!rb) return;
  // At the default force and factors, a body 1 right and 0.5 up gets (1000, 500).
  const Vec3 d = other->transform().position() - transform().position();
  rb->AddForce({explosionForce * d.x * explodeX, explosionForce * d.y * explodeY});
}

}  // namespace vellaby
