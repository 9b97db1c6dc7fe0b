/*
 * Answers "Damage" by moving the current archer to this object's position and then removing the
 * object. With no current archer the target is still used up.
 */
#include "level/arrow_teleport.h"

#include "audio/audio_controller.h"
#include "level/bow_manager.h"
#include "level/game_manager.h"
#include "level/level_props.h"
#include "platform/physics/circle_collider_2d.h"

namespace vellaby {

ArrowTeleport::ArrowTeleport() { Listen("Damage", &ArrowTeleport::Damage); }

void ArrowTeleport::Awake() { LevelProps::Report(*this, "waiting"); }

void ArrowTeleport::Damage() {
  // The collider goes first, so no further arrow can enter a target already spent.
  if (auto* circle = gameObject()->GetComponent<CircleCollider2D>()) circle->SetEnabled(false);
  AudioController::Play(&AudioController::Fallen);
  if (BowManager* player = GameManager::Ins()->CurPlayer())
    player->transform().SetPosition(transform().position());
  LevelProps::Report(*this, "used");
  Destroy(gameObject());
}

}  // namespace vellaby
