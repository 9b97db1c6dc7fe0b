#pragma once
// FlashVfx: makes a group of sprites flash by colour for a while (flash colour and normal colour
// in turns, `flashRate` seconds each), then leaves them in the normal colour. Asking again while
// a flash runs neither restarts nor lengthens it.

#include <vector>

#include "platform/render/sprite_renderer.h"

namespace vellaby {

class FlashVfx : public Component {
  VELLABY_COMPONENT(FlashVfx)

 public:
  FlashVfx();

  std::vector<Ref<SpriteRenderer>> spriteRenderers;
  /// Seconds each colour shows.
  float flashRate = 0;
  Color normalColor;
  Color flashColor;
  bool isFlashing_ = false;
  /// Seconds of flashing left; a round of colours already begun finishes after it runs out.
  float flashingTime_ = 0;
  RoutineId flash_ = 0;

  void Describe(Fields& f) override;
  void Update() override;
  void OnDisable() override;

  /// Flashes for about `time` seconds of game time; nothing while inactive or already flashing.
  void Flash(float time);
  /// Stops the flash where it is (the colours stay as they are).
  void StopFlash();
  /// Gives every renderer of the group `color` (the whole colour, not only its alpha).
  void SetSpritesAlpha(Color color);

 private:
  Routine FlashCo(float time);
};

}  // namespace vellaby
