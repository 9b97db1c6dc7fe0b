/*
 * Adds Animator to the component registry it is given.
 */
#include "platform/anim/anim_components.h"

#include "platform/anim/animator.h"
#include "platform/core/component_registry.h"

namespace vellaby {

void RegisterAnimComponents(ComponentRegistry& r) { r.Add<Animator>(); }

}  // namespace vellaby
