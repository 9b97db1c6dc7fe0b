/*
 * Swaps the sprite of the renderer found once in Awake, by a direct call or by a message, whose
 * argument counts only when it holds a bool.
 */
#include "level/toggle_sprite.h"

#include <variant>

#include "platform/core/game_object.h"

namespace vellaby {

ToggleSprite::ToggleSprite() {
  Listen("Toggle", [this](const MessageArg& a) {
    if (const bool* isOn = std::get_if<bool>(&a)) Toggle(*isOn);
  });
}

void ToggleSprite::Describe(Fields& f) {
  f("on", on);
  f("off", off);
}

void ToggleSprite::Awake() { sp_ = gameObject()->GetComponent<SpriteRenderer>(); }

void ToggleSprite::Toggle(bool isOn) {
  if (sp_) sp_->sprite = isOn ? on : off;
}

}  // namespace vellaby
