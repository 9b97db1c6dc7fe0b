/*
 * A "Damage" message calls Damage, which sets wasHit; until then Update does nothing. From then on
 * Update moves the sheep each frame and tests RanOffTheLevel, whose first true answer ends the
 * run.
 */
#include "level/sheep.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "level/level_props.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"

namespace vellaby {

Sheep::Sheep() { Listen("Damage", &Sheep::Damage); }

void Sheep::Awake() {
  anim = gameObject()->GetComponent<Animator>();
  LevelProps::Report(*this, "idle");
}

void Sheep::Update() {
  // The second test keeps a sheep already being destroyed from moving on and reporting "ran off"
  // again.
  if (!wasHit || gameObject()->IsDestroying()) return;
  transform().SetPosition(transform().position() + Vec3{moveSpeed * Time::deltaTime(), 0, 0});
  if (RanOffTheLevel()) {
    LevelProps::Report(*this, "ran off");
    Destroy(gameObject());
  }
}

bool Sheep::RanOffTheLevel() const {
  if (moveSpeed == 0) return false;
  const Camera* cam = Camera::main();
  if (!cam) return false;
  const float halfWidth = cam->ViewSize().x / 2;
  const float camX = cam->transform().position().x;
  // What is drawn of it (legs, body, head), else its own position.
  float minX = transform().position().x, maxX = minX;
  bool first = true;
  for (const SpriteRenderer* r : gameObject()->GetComponentsInChildren<SpriteRenderer>()) {
    // The first renderer replaces the fallback position rather than widening it, so a pivot
    // outside the drawn parts does not count.
    const float c = r->boundsCenter().x, h = r->boundsSize().x / 2;
    minX = first ? c - h : std::min(minX, c - h);
    maxX = first ? c + h : std::max(maxX, c + h);
    first = false;
  }
  // The trailing edge decides: running right with the camera at 0 and a view 20 wide, minX must
  // exceed 10.
  return moveSpeed > 0 ? minX > camX + halfWidth : maxX < camX - halfWidth;
}

void Sheep::Damage() {
  wasHit = true;
  if (anim) anim->SetBool("Run", true);
  AudioController::Play(&AudioController::Sheep);
  LevelProps::Report(*this, "running");
}

}  // namespace vellaby
