#pragma once
// Registers the drawing and widget components (cameras, sprite renderers, canvases, widgets) by
// the names scene files use.

namespace vellaby {

class ComponentRegistry;

void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace vellaby
