#pragma once

#include "platform/core/component.h"
#include "platform/ui/text.h"
#include "screens/localize_base.h"

namespace vellaby {

/// The same for rich labels (our labels draw both kinds).
class LocalizeTM : public LocalizeBase {
  VELLABY_COMPONENT(LocalizeTM)
 public:
  Ref<Text> text;
  void Start() override;
  void UpdateLocale() override;
};

}  // namespace vellaby
