#pragma once

namespace vellaby {

class ComponentRegistry;

/// Registers AudioSource for scene files.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace vellaby
