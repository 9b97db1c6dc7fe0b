#pragma once
// ArrowHelper2: the double helper archer. Struck by an arrow, it releases two arrows in exactly
// opposite directions, the first the way it was facing.

#include "level/arrow_helper_base.h"

namespace vellaby {

class ArrowHelper2 : public ArrowHelperBase {
  VELLABY_COMPONENT(ArrowHelper2)

 public:
  Ref<GameObject> obj2;

 protected:
  void PlaceArrows() override;
  void LaunchArrows() override;
};

}  // namespace vellaby
