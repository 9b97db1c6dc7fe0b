/*
 * Swaps the sprite on the renderer that Awake looked up, by direct call or by message; a message
 * whose argument isn't a bool is ignored.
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

void ToggleSprite::Awake() { m_sp = gameObject()->GetComponent<SpriteRenderer>(); }

void ToggleSprite::Toggle(bool isOn) {
  if (m_sp) m_sp->sprite = isOn ? on : off;
}

}  // namespace vellaby
