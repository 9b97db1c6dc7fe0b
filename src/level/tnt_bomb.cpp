#include "level/tnt_bomb.h"

#include "level/arrow.h"
#include "level/level_props.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/collision_2d.h"
#include "platform/render/sprite_renderer.h"

namespace vellaby {

TNTBomb::TNTBomb() { Listen("Damage", &TNTBomb::Damage); }

void TNTBomb::Describe(Fields& f) {
  f("soundExplosion", soundExplosion);
  f("ExplosionFX", ExplosionFX);
}

void TNTBomb::Awake() { LevelProps::Report(*this, "armed"); }

void TNTBomb::OnCollisionEnter2D(const Collision2D& c) {
  if (c.collider && c.collider->CompareTag("Arrow")) {
    // A flying arrow sends "Damage" from its own contact handler too. When that handler runs
    // after this one, the bomb is already going and the message finds no one; the blast it
    // would have made is made here, so an arrow always leaves two blasts, whichever side of the
    // contact hears of it first.
    const Arrow* arrow = c.gameObject->GetComponent<Arrow>();
    const bool arrowStillToHear = arrow && arrow->enabled() && arrow->isFiring;
    Destroy(c.gameObject);
    Damage();
    if (arrowStillToHear) Damage();
  } else if (c.relativeVelocity.Length() >= kKnockSpeed) {
    Damage();
  }
}

void TNTBomb::Damage() {
  if (auto* sr = gameObject()->GetComponent<SpriteRenderer>()) sr->SetEnabled(false);
  if (ExplosionFX) Instantiate(ExplosionFX, transform().position(), Vec3{0, 0, 0});
  LevelProps::Report(*this, "exploded");
  Destroy(gameObject());
}

}  // namespace vellaby
