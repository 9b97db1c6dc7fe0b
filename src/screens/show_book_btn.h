#pragma once

#include "level/game_setting.h"
#include "platform/ui/button.h"

namespace vellaby {

/// A button that opens the topic book of `type` over the current dialog.
class ShowBookBtn : public Component {
  VELLABY_COMPONENT(ShowBookBtn)
 public:
  BookType type = BookType::ArrowShot;
  Ref<Button> btn_;

  // "type" names the component in a file
  void Describe(Fields& f) override { f("bookType", type); }
  void Awake() override;
  void ShowDialog();
};

}  // namespace vellaby
