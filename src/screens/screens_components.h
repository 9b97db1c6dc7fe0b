#pragma once
// Registers the dialog and screen components by the names scene files use.

namespace vellaby {

class ComponentRegistry;

void RegisterScreensComponents(ComponentRegistry& registry);

}  // namespace vellaby
