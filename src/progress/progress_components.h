#pragma once

namespace vellaby {

class ComponentRegistry;

/// Registers the player-data components: GameData, ThemeShop, GameDebug, LocalDataStart.
void RegisterProgressComponents(ComponentRegistry& registry);

}  // namespace vellaby
