#pragma once
// DoubleArrowHelper: the double helper archer. Struck by an arrow, it releases two arrows in exactly
// opposite directions, the first the way it was facing.

#include "level/arrow_helper_base.h"

namespace vellaby {

class DoubleArrowHelper : public ArrowHelperBase {
  VELLABY_COMPONENT(DoubleArrowHelper)

 public:
  Ref<GameObject> obj2;

 protected:
  void PlaceArrows() override;
  void LaunchArrows() override;
};

}  // namespace vellaby
