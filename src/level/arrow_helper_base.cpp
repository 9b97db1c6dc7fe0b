/*
 * Runs the strike sequence of a helper archer: "Damage" hides it, has the derived class place its
 * arrows, and starts a routine that launches them after the delay and then destroys the helper.
 * Derived classes supply only the placing and launching steps; the static functions do the work on
 * a single arrow or helper.
 */
#include "level/arrow_helper_base.h"

#include "level/arrow.h"
#include "level/level_props.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/render/sprite_renderer.h"

namespace vellaby {

ArrowHelperBase::ArrowHelperBase() { Listen("Damage", &ArrowHelperBase::Damage); }

void ArrowHelperBase::Describe(Fields& f) {
  f("rotate", rotate);
  f("speedRotate", speedRotate);
  f("fireForce", fireForce);
  f("arrow", arrow);
}

void ArrowHelperBase::Awake() { LevelProps::Report(*this, "waiting"); }

void ArrowHelperBase::Turn(Transform& t, float degreesPerSecond) {
  Vec3 e = t.localEulerAngles();
  // Scaling by frame time keeps the speed independent of frame rate: 50 degrees per second over a
  // 0.02 s frame adds 1 degree.
  e.z = mathf::WrapAngle(e.z + degreesPerSecond * Time::deltaTime());
  t.SetLocalEulerAngles(e);
}

// The object itself stays active, because its routine still has to launch the arrows.
void ArrowHelperBase::Hide(GameObject* helper) {
  if (auto* c = helper->GetComponent<CircleCollider2D>()) c->SetEnabled(false);
  if (auto* sr = helper->GetComponent<SpriteRenderer>()) sr->SetEnabled(false);
}

void ArrowHelperBase::Update() {
  if (rotate) Turn(transform(), speedRotate);
}

GameObject* ArrowHelperBase::PlaceArrow(const Prefab& arrow, Vec3 position, Vec3 euler) {
  if (!arrow) return nullptr;
  GameObject* a = Instantiate(arrow, position, euler);
  if (!a) return nullptr;
  if (!a->activeSelf()) a->SetActive(true);
  return a;
}

void ArrowHelperBase::Launch(GameObject* placed, float force) {
  // A template left empty places no arrow, and the launch then passes quietly.
  if (!placed) return;
  if (auto* a = placed->GetComponent<Arrow>()) a->Fire(force);
}

void ArrowHelperBase::Damage() {
  // Two arrows entering in one step would both strike it: a helper fires once.
  if (struck_) return;
  struck_ = true;
  Hide(gameObject());
  LevelProps::Report(*this, "struck");
  PlaceArrows();
  StartRoutine(WaitAndFire(kFireDelay));
}

Routine ArrowHelperBase::WaitAndFire(float time) {
  co_await WaitSeconds(time);
  LaunchArrows();
  LevelProps::Report(*this, "launched");
  Destroy(gameObject());
}

}  // namespace vellaby
