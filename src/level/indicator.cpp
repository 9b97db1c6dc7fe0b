/*
 * Picks one of two sprites for an image from a flag.
 */
#include "level/indicator.h"

#include "platform/core/fields.h"
#include "platform/render/camera.h"

namespace vellaby {

void Indicator::Describe(Fields& f) {
  f("imgCmp", imgCmp);
  f("activeSp", activeSp);
  // The field's key differs from the member's name.
  f("deactiveSp", inactiveSp);
}

void Indicator::UpdateUI(bool active) {
  if (imgCmp) imgCmp->sprite = active ? activeSp : inactiveSp;
}

}  // namespace vellaby
