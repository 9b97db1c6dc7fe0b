/*
 * Shows a value as the filled share of an image and keeps the bar's z angle matched to its root's.
 */
#include "level/image_filled.h"

#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"

namespace vellaby {

void ImageFilled::Describe(Fields& f) {
  f("filledImg", filledImg);
  f("OnComplete", OnComplete);
  f("m_root", root_);
}

void ImageFilled::Update() {
  if (Transform* root = Root()) {
    Vec3 e = transform().localEulerAngles();
    e.z = root->rotation();
    transform().SetLocalEulerAngles(e);
  }
}

void ImageFilled::UpdateValue(float curVal, float totalVal, bool isReverse) {
  if (totalVal <= 0 || !filledImg) return;
  // Brings back a bar hidden by Show(false); the early return above leaves it hidden.
  Show(true);
  float share = curVal / totalVal;
  // With 3 of 4, the fill is 0.75, or 0.25 reversed.
  filledImg->SetFillAmount(isReverse ? 1.0f - share : share);
}

void ImageFilled::Show(bool isShow) { gameObject()->SetActive(isShow); }

}  // namespace vellaby
