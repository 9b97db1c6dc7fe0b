#pragma once

namespace vellaby {

class ComponentRegistry;

/// Registers every component type scene files may name: the platform's and the game's.
void RegisterComponents(ComponentRegistry& registry);

}  // namespace vellaby
