#include "level/cam_controller.h"

#include <variant>

#include "platform/core/engine.h"

namespace vellaby {
namespace {

// Frame steps are floats: 30 steps of 1/60 s leave a shake of 0.5 s a few ulps over or under
// zero. A remainder this small is no time at all, so it never earns a shaken frame of its own.
constexpr float kNoTimeLeft = 1e-5f;

Vec3 InsideUnitSphere() {
  Random& r = Engine::Current().random();
  for (;;) {
    Vec3 p{r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

Json Vec3Json(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

}  // namespace

CamController::CamController() {
  Listen("ShakeTrigger", [this](const MessageArg& a) {
    if (const bool* on = std::get_if<bool>(&a)) ShakeTrigger(*on);
    else ShakeTrigger(ArgFloat(a, shakeDuration), shakeAmount, decreaseFactor);
  });
}

void CamController::Describe(Fields& f) {
  f("camTransform", camTransform);
  f("shakeDuration", shakeDuration);
  f("shakeAmount", shakeAmount);
  f("decreaseFactor", decreaseFactor);
}

void CamController::Awake() {
  MakeSingleton(false);
  if (!camTransform) camTransform = gameObject();
}

void CamController::OnEnable() {
  if (camTransform) originalPos = camTransform->transform().localPosition();
}

void CamController::Update() {
  if (!canShake_ || !camTransform) return;
  const float dt = Time::deltaTime();
  // While the game stands still (the pause dialog holds the time scale at 0) the shake holds
  // too, rather than jittering behind the dialog with no time passing.
  if (dt <= 0) return;
  Transform& t = camTransform->transform();
  if (shakeDuration > kNoTimeLeft) {
    t.SetLocalPosition(originalPos + InsideUnitSphere() * shakeAmount);
    shakeDuration -= dt * decreaseFactor;
  } else {
    shakeDuration = 0;
    t.SetLocalPosition(originalPos);
    canShake_ = false;
  }
}

void CamController::ShakeTrigger(float dur, float amount, float factor) {
  shakeDuration = dur;
  shakeAmount = amount;
  decreaseFactor = factor;
  canShake_ = true;
}

void CamController::ShakeTrigger(bool isTrigger) {
  canShake_ = isTrigger;
  if (camTransform) camTransform->transform().SetLocalPosition(originalPos);
}

Json CamController::DumpState() {
  if (!HasInstance()) return nullptr;
  CamController* c = Ins();
  Json j;
  j["object"] = c->camTransform ? c->camTransform->name : std::string();
  j["shaking"] = c->canShake_;
  j["shakeDuration"] = c->shakeDuration;
  j["shakeAmount"] = c->shakeAmount;
  j["decreaseFactor"] = c->decreaseFactor;
  j["originalPos"] = Vec3Json(c->originalPos);
  const Vec3 at = c->camTransform ? c->camTransform->transform().localPosition() : c->originalPos;
  j["offset"] = Vec3Json(at - c->originalPos);
  return j;
}

}  // namespace vellaby
