#include "level/bird.h"

#include <cmath>

#include "audio/audio_controller.h"
#include "level/level_props.h"
#include "level/move_towards.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

Bird::Bird() { Listen("Damage", &Bird::Damage); }

void Bird::Describe(Fields& f) {
  f("pos1", pos1);
  f("pos2", pos2);
  f("speed", speed);
  f("deadSound", deadSound);
  f("MoveRight", MoveRight);
}

void Bird::Awake() { LevelProps::Report(*this, "patrolling"); }

void Bird::FixedUpdate() {
  if (isDead) return;
  Vec3 s = transform().localScale();
  s.x = MoveRight ? -std::fabs(s.x) : std::fabs(s.x);
  transform().SetLocalScale(s);
  GameObject* end = (MoveRight ? pos2 : pos1).Get();
  if (!end) return;
  const Vec3 target = end->transform().position();
  const Vec3 p = MoveTowards(transform().position(), target, speed * Time::fixedDeltaTime());
  transform().SetPosition(p);
  if ((target - p).Length() < 0.1f) MoveRight = !MoveRight;
}

void Bird::Damage() {
  isDead = true;
  // Out of play from now on: arrows and everything else pass through it, but it still lands on
  // the ground (or a wall or ledge) rather than falling through the floor out of view.
  if (auto* c = gameObject()->GetComponent<Collider2D>()) c->SetSceneryOnly(true);
  if (auto* a = gameObject()->GetComponent<Animator>()) a->SetEnabled(false);
  AudioController::Play(&AudioController::bird);
  LevelProps::Report(*this, "shot");
  StartRoutine(Drop());
}

Routine Bird::Drop() {
  co_await WaitSeconds(0.1f);
  if (auto* rb = gameObject()->GetComponent<Rigidbody2D>()) {
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    rb->SetGravityScale(1);
  }
  SetEnabled(false);
}

}  // namespace vellaby
