#pragma once
// SoundBtn: a button that clicks audibly: its own `sound`, or the shared uiBtn clip.

#include "platform/audio/audio_clip.h"
#include "platform/ui/button.h"

namespace vellaby {

class SoundBtn : public Component {
  VELLABY_COMPONENT(SoundBtn)
 public:
  Ref<Button> btn_;
  AudioClipPtr sound;

  void Describe(Fields& f) override { f("sound", sound); }
  void Awake() override { btn_ = gameObject()->GetComponent<Button>(); }
  void Start() override;
  void PlaySound();
};

}  // namespace vellaby
