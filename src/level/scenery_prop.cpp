/*
 * Registers the prop once, on waking, with the fixed state "standing".
 */
#include "level/scenery_prop.h"

#include "level/level_props.h"

namespace vellaby {

void SceneryProp::Awake() { LevelProps::Report(*this, "standing"); }

}  // namespace vellaby
