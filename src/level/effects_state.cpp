/*
 * Builds one JSON object for the state dump by finding the SpriteFlasher and AutoDestroy
 * components and copying a few readings from each into two arrays.
 */
#include "level/effects_state.h"

#include <algorithm>

#include "level/auto_destroy.h"
#include "level/sprite_flasher.h"
#include "platform/core/engine.h"

namespace vellaby {

Json EffectsState::DumpMember() {
  Json flashers = Json::array();
  for (SpriteFlasher* f : FindObjectsOfType<SpriteFlasher>()) {
    // The strongest flash stands for the whole object: 0, 0.4 and 1 report 1, and no live renderer
    // reports 0.
    float amount = 0;
    for (const auto& r : f->spriteRenderers)
      if (r) amount = std::max(amount, r->material().GetFloat(kFlashAmount));
    flashers.push_back(
        {{"object", f->gameObject()->name}, {"blinking", f->blinking()}, {"flashAmount", amount}});
  }
  Json removals = Json::array();
  for (AutoDestroy* a : FindObjectsOfType<AutoDestroy>())
    removals.push_back({{"object", a->gameObject()->name},
                        {"disableOnly", a->disableOnly},
                        {"pending", a->pending()}});
  return {{"flashers", std::move(flashers)}, {"autoDestroy", std::move(removals)}};
}

}  // namespace vellaby
