#include "level/sheep.h"

#include "audio/audio_controller.h"
#include "level/level_props.h"

namespace vellaby {

Sheep::Sheep() { Listen("Damage", &Sheep::Damage); }

void Sheep::Awake() {
  anim = gameObject()->GetComponent<Animator>();
  LevelProps::Report(*this, "idle");
}

void Sheep::Update() {
  if (!hited) return;
  transform().SetPosition(transform().position() + Vec3{moveSpeed * Time::deltaTime(), 0, 0});
}

void Sheep::Damage() {
  hited = true;
  if (anim) anim->SetBool("Run", true);
  AudioController::Play(&AudioController::Sheep);
  LevelProps::Report(*this, "running");
}

}  // namespace vellaby
