#pragma once

namespace vellaby {

class ComponentRegistry;

/// Registers Animator for scene files.
void RegisterAnimComponents(ComponentRegistry& registry);

}  // namespace vellaby
