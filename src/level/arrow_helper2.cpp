/*
 * Answers "Damage" by hiding the helper, placing two copies of its arrow and, after a short wait,
 * launching both with the same force and destroying itself. obj and obj2 carry the arrows from the
 * strike to the launch, and m_struck makes later strikes do nothing.
 */
#include "level/arrow_helper2.h"

#include "level/level_props.h"

namespace vellaby {

ArrowHelper2::ArrowHelper2() { Listen("Damage", &ArrowHelper2::Damage); }

void ArrowHelper2::Describe(Fields& f) {
  f("rotate", rotate);
  f("speedRotate", speedRotate);
  f("fireForce", fireForce);
  f("arrow", arrow);
}

void ArrowHelper2::Awake() { LevelProps::Report(*this, "waiting"); }

void ArrowHelper2::Update() {
  if (rotate) ArrowHelper::Turn(transform(), speedRotate);
}

void ArrowHelper2::Damage() {
  if (m_struck) return;
  m_struck = true;
  ArrowHelper::Hide(gameObject());
  LevelProps::Report(*this, "struck");
  const Vec3 pos = transform().position();
  const Vec3 rot = transform().localEulerAngles();
  obj = ArrowHelper::PlaceArrow(arrow, pos, rot);
  obj2 = ArrowHelper::PlaceArrow(arrow, pos, rot);
  if (GameObject* back = obj2.Get()) {
    Vec3 e = back->transform().localEulerAngles();
    // If the first arrow stands at 30 degrees, the second gets 210, or the equal angle WrapAngle
    // gives for it.
    e.z = mathf::WrapAngle(e.z + 180);
    back->transform().SetLocalEulerAngles(e);
  }
  StartRoutine(WaitAndFire(ArrowHelper::kFireDelay));
}

Routine ArrowHelper2::WaitAndFire(float time) {
  co_await WaitSeconds(time);
  ArrowHelper::Launch(obj.Get(), fireForce);
  ArrowHelper::Launch(obj2.Get(), fireForce);
  LevelProps::Report(*this, "launched");
  Destroy(gameObject());
}

}  // namespace vellaby
