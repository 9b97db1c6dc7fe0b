#pragma once

namespace vellaby {

class ComponentRegistry;

/// Registers the player-data components: GameData, ThemeShop, GameDebug.
void RegisterProgressComponents(ComponentRegistry& registry);

}  // namespace vellaby
