/*
 * Adds AudioSource, the one type registered here, to the registry passed in.
 */
#include "platform/audio/audio_components.h"

#include "platform/audio/audio_source.h"
#include "platform/core/component_registry.h"

namespace vellaby {

void RegisterAudioComponents(ComponentRegistry& r) { r.Add<AudioSource>(); }

}  // namespace vellaby
