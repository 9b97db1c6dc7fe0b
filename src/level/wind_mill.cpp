#include "level/wind_mill.h"

#include "level/level_props.h"

namespace vellaby {

void WindMill::Awake() { LevelProps::Report(*this, "turning"); }

void WindMill::Start() {
  if (!DirectRight) speed = -speed;
}

void WindMill::Update() {
  Vec3 e = transform().localEulerAngles();
  // Kept in (-180, 180] so a level left running for hours turns as smoothly as at its start.
  e.z = mathf::WrapAngle(e.z + speed * Time::deltaTime());
  transform().SetLocalEulerAngles(e);
}

}  // namespace vellaby
