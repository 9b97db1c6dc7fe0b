#pragma once

namespace vellaby {
class ComponentRegistry;
/// Registers the components of level play.
void RegisterLevelComponents(ComponentRegistry& r);
}  // namespace vellaby
