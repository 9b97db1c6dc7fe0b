#pragma once

#include "platform/audio/audio_clip.h"

namespace vellaby {

/// A scene's own music loop (each theme's levels name theirs): on start it takes over the music
/// source and fades in to the saved volume, unless that loop already plays, so going from one
/// level of a theme to the next carries the music on without a restart.
class ThemeMusic : public Component {
  VELLABY_COMPONENT(ThemeMusic)

 public:
  AudioClipPtr music;
  void Describe(Fields& f) override { f("music", music); }
  void Start() override;
};

}  // namespace vellaby
