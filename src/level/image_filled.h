#pragma once

#include "platform/ui/image.h"
#include "platform/ui/ui_event.h"

namespace vellaby {

class ImageFilled : public Component {
  VELLABY_COMPONENT(ImageFilled)

 public:
  Ref<Image> filledImg;
  UIEvent<> OnComplete;
  Ref<GameObject> root_;  // the transform whose rotation the bar copies

  void Describe(Fields& f) override;
  void Update() override;

  Transform* Root() const { return root_ ? &root_->transform() : nullptr; }
  void SetRoot(Transform* t) { root_ = t ? &t->gameObject() : nullptr; }

  /// Fills cur/total (or 1 - cur/total); a total of 0 or less changes nothing.
  void UpdateValue(float curVal, float totalVal, bool isReverse);
  void Show(bool isShow);
};

}  // namespace vellaby
