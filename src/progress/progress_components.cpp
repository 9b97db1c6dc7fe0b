/*
 * Adds five component classes of the game's progress code to the registry it is handed, and keeps
 * no state of its own.
 */
#include "progress/progress_components.h"

#include "platform/core/component_registry.h"
#include "progress/game_data.h"
#include "progress/game_debug.h"
#include "progress/repeating_action.h"
#include "progress/skin_shop.h"
#include "progress/theme_shop.h"

namespace vellaby {

void RegisterProgressComponents(ComponentRegistry& r) {
  r.Add<GameData>();
  r.Add<ThemeShop>();
  r.Add<GameDebug>();
  r.Add<SkinShop>();
  r.Add<RepeatingAction>();
}

}  // namespace vellaby
