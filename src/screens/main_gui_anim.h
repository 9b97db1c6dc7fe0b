#pragma once
// MainGUIAnim: the home screen's entrance. On its first frame the title and the coins slide to
// their places, the two decorations follow once the coins have arrived, and the buttons grow in
// after a short pause. Where each part starts is content; every part may be absent.

#include "platform/ui/rect_transform.h"

namespace vellaby {

class MainGUIAnim : public Component {
  VELLABY_COMPONENT(MainGUIAnim)
 public:
  static constexpr float kMoveTime = 0.3f;
  static constexpr float kButtonDelay = 0.5f;

  Ref<RectTransform> title, coins, meat, face;
  Ref<RectTransform> playBtn, settingBtn, rateBtn, skinBtn;

  void Describe(Fields& f) override;
  void Start() override;
};

}  // namespace vellaby
