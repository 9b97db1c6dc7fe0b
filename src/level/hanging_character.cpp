/*
 * Turns the messages "Rescued" and "Damage" into the two ways a character stops hanging. A hit
 * takes one life and passes through CheckStatus, which calls Dead at zero; a rescue skips the life
 * count. Both ways finish in FallingCo and tell GameManager, and the flags isDead and isRescued
 * close the paths to any later message.
 */
#include "level/hanging_character.h"

#include <algorithm>

#include "audio/audio_controller.h"
#include "level/game_manager.h"
#include "level/sprite_flasher.h"
#include "platform/physics/collision_2d.h"
#include "platform/physics/rigidbody_2d.h"

namespace vellaby {

HangingCharacter::HangingCharacter() {
  Listen("Rescued", &HangingCharacter::Rescued);
  Listen("Damage", &HangingCharacter::Damage);
}

void HangingCharacter::Describe(Fields& f) {
  f("firstRope", firstRope);
  f("hpBar", hpBar);
  f("sp", sp);
  f("damageSprites", damageSprites);
  f("lifeUis", lifeUis);
  f("body", body);
}

void HangingCharacter::Start() {
  damageCounting_ = -1;
  curLife_ = GameManager::Ins()->data.victimLife;
}

void HangingCharacter::Rescued() {
  if (isDead || isRescued) return;
  isRescued = true;
  // Must come before StartRoutine below, or it would stop the fall as well.
  StopAllRoutines();
  GameManager::Ins()->CheckLevelPass();
  StartRoutine(FallingCo([] { AudioController::Play(&AudioController::Fallen); }));
  if (hpBar) hpBar->SetActive(false);
}

void HangingCharacter::Damage() {
  AudioController::Play(&AudioController::Hit);
  if (isDead || isRescued) return;
  const int last = static_cast<int>(damageSprites.size()) - 1;
  // Starts at -1, so the first hit picks sprite 0. With three sprites further hits give 1, 2 and
  // then stay at 2. With none, last is -1 and the index 0 fails the test below, so nothing is
  // read.
  damageCounting_ = std::clamp(damageCounting_ + 1, 0, std::max(last, 0));
  if (sp && damageCounting_ <= last && damageSprites[static_cast<size_t>(damageCounting_)])
    sp->sprite = damageSprites[static_cast<size_t>(damageCounting_)];
  curLife_ -= 1;
  // The life after the decrement is the index of the icon to switch off: going from 3 lives to 2
  // turns off icon 2.
  if (curLife_ >= 0 && curLife_ < static_cast<int>(lifeUis.size()))
    if (ToggleSprite* icon = lifeUis[static_cast<size_t>(curLife_)].Get()) icon->Toggle(false);
  GameManager::Ins()->lostLives_ += 1;
  if (auto* flasher = gameObject()->GetComponent<SpriteFlasher>()) flasher->FlashMe();
  CheckStatus();
}

void HangingCharacter::CheckStatus() {
  if (curLife_ > 0) return;
  StopAllRoutines();
  Dead();
  GameManager* gm = GameManager::Ins();
  if (gm->IsAllDead()) gm->Fail();
  else gm->CheckLevelPass();
}

void HangingCharacter::Dead() {
  if (isRescued) return;
  isDead = true;
  if (firstRope) firstRope->SetEnabled(false);
  StartRoutine(FallingCo([] { AudioController::Play(&AudioController::Fallen); }));
  if (hpBar) hpBar->SetActive(false);
}

Routine HangingCharacter::FallingCo(std::function<void()> act) {
  co_await WaitSeconds(0.5f);
  // A hurt character blinks while it hangs; once it has fallen the blinking has said its piece.
  if (auto* flasher = gameObject()->GetComponent<SpriteFlasher>()) flasher->SetEnabled(false);
  if (!body) co_return;
  if (auto* rb = body->GetComponent<Rigidbody2D>()) rb->SetFreezeRotation(true);
  body->transform().SetEulerAngles({0, 0, 0});
  if (act) act();
}

}  // namespace vellaby
