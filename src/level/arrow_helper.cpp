#include "level/arrow_helper.h"

#include "level/arrow.h"
#include "level/level_props.h"
#include "platform/core/log.h"
#include "platform/physics/circle_collider_2d.h"
#include "platform/render/sprite_renderer.h"

namespace vellaby {

ArrowHelper::ArrowHelper() { Listen("Damage", &ArrowHelper::Damage); }

void ArrowHelper::Describe(Fields& f) {
  f("rotate", rotate);
  f("speedRotate", speedRotate);
  f("fireForce", fireForce);
  f("arrow", arrow);
}

void ArrowHelper::Awake() { LevelProps::Report(*this, "waiting"); }

void ArrowHelper::Turn(Transform& t, float degreesPerSecond) {
  Vec3 e = t.localEulerAngles();
  e.z = mathf::WrapAngle(e.z + degreesPerSecond * Time::deltaTime());
  t.SetLocalEulerAngles(e);
}

void ArrowHelper::Hide(GameObject* helper) {
  if (auto* c = helper->GetComponent<CircleCollider2D>()) c->SetEnabled(false);
  if (auto* sr = helper->GetComponent<SpriteRenderer>()) sr->SetEnabled(false);
}

void ArrowHelper::Update() {
  if (rotate) Turn(transform(), speedRotate);
}

GameObject* ArrowHelper::PlaceArrow(const Prefab& arrow, Vec3 position, Vec3 euler) {
  if (!arrow) return nullptr;
  GameObject* a = Instantiate(arrow, position, euler);
  if (!a) return nullptr;
  if (!a->activeSelf()) a->SetActive(true);
  return a;
}

void ArrowHelper::Launch(GameObject* placed, float force) {
  if (!placed) return;
  if (auto* a = placed->GetComponent<Arrow>()) a->Fire(force);
}

void ArrowHelper::Damage() {
  // Two arrows entering in one step would both strike it: a helper fires once.
  if (m_struck) return;
  m_struck = true;
  Hide(gameObject());
  LevelProps::Report(*this, "struck");
  const Vec3 rot = transform().localEulerAngles();
  obj = PlaceArrow(arrow, transform().position(), rot);
  Log::Info("ArrowHelper rotation ({:.1f}, {:.1f}, {:.1f})", rot.x, rot.y, rot.z);
  StartRoutine(WaitAndFire(kFireDelay));
}

Routine ArrowHelper::WaitAndFire(float time) {
  co_await WaitSeconds(time);
  Launch(obj.Get(), fireForce);
  LevelProps::Report(*this, "launched");
  Destroy(gameObject());
}

}  // namespace vellaby
