#pragma once
// Bird: patrols between two points and drops when an arrow hits it. It faces its heading by the
// sign of its scale x (the art faces left, so heading for pos2 it is mirrored); once shot it
// stops flapping, and a moment later falls under gravity with any arrow stuck in it, through
// everything but the scenery, and comes to rest on the ground.

#include "platform/audio/audio_clip.h"
#include "platform/core/engine.h"

namespace vellaby {

class Bird : public Component {
  VELLABY_COMPONENT(Bird)

 public:
  Bird();

  Ref<GameObject> pos1;
  Ref<GameObject> pos2;
  float speed = 2;
  AudioClipPtr deadSound;
  bool MoveRight = true;
  bool isDead = false;

  void Describe(Fields& f) override;
  void Awake() override;
  void FixedUpdate() override;
  /// An arrow hit it: a collider that touches only the scenery and a still animator now, a
  /// falling body 0.1 s of game time later.
  void Damage();

 private:
  Routine Drop();
};

}  // namespace vellaby
