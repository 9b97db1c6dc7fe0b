#pragma once
// TNTBomb: a crate that goes off when an arrow hits it or something knocks it at 5 m/s or more,
// leaving a blast (ExplosionFX, an Explosion2D) at its place. An arrow sets it off twice in one
// step, once by its own contact rule and once by the arrow's "Damage": two blasts at one spot.

#include "platform/audio/audio_clip.h"
#include "platform/core/engine.h"

namespace vellaby {

class TNTBomb : public Component {
  VELLABY_COMPONENT(TNTBomb)

 public:
  TNTBomb();

  /// Not played: the blast plays the explosion.
  AudioClipPtr soundExplosion;
  Prefab ExplosionFX;

  /// The least relative speed, in m/s, of a knock that sets the bomb off.
  static constexpr float kKnockSpeed = 5.0f;

  void Describe(Fields& f) override;
  void Awake() override;
  void OnCollisionEnter2D(const Collision2D& c) override;
  /// Hides the crate, leaves a blast at its position and destroys the bomb.
  void Damage();
};

}  // namespace vellaby
