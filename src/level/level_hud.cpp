/*
 * Pushes level values into the widgets of the display, skipping a widget whose reference is unset.
 * Time passes from GUIManager through ImageFilled to the image's fill amount, and coins are read
 * from the saved data at each call. Coin and arrow texts change only when their update method is
 * called.
 */
#include "level/level_hud.h"

#include <string>

#include "platform/render/camera.h"
#include "progress/game_data.h"

namespace vellaby {

void ImageFilled::Describe(Fields& f) {
  f("filledImg", filledImg);
  f("OnComplete", OnComplete);
  f("m_root", m_root);
}

// Replaces z alone, so the bar follows the root's turn while keeping its own x and y tilt.
void ImageFilled::Update() {
  if (Transform* root = Root()) {
    Vec3 e = transform().localEulerAngles();
    e.z = root->rotation();
    transform().SetLocalEulerAngles(e);
  }
}

// The early return avoids dividing by zero and leaves a hidden bar hidden. For 15 of 60 the fill
// is 0.25, or 0.75 when reversed.
void ImageFilled::UpdateValue(float curVal, float totalVal, bool isReverse) {
  if (totalVal <= 0 || !filledImg) return;
  Show(true);
  float share = curVal / totalVal;
  filledImg->SetFillAmount(isReverse ? 1.0f - share : share);
}

void ImageFilled::Show(bool isShow) { gameObject()->SetActive(isShow); }

void Indicator::Describe(Fields& f) {
  f("imgCmp", imgCmp);
  f("activeSp", activeSp);
  f("deactiveSp", deactiveSp);
}

void Indicator::UpdateUI(bool active) {
  if (imgCmp) imgCmp->sprite = active ? activeSp : deactiveSp;
}

void GUIManager::Describe(Fields& f) {
  f("canvas", canvas);
  f("timer", timer);
  f("coinsCountingText", coinsCountingText);
  f("arrowCountingText", arrowCountingText);
}

void GUIManager::Start() {
  Singleton::Start();
  if (canvas) canvas->worldCamera = Camera::main();
}

void GUIManager::UpdateCoins() {
  if (coinsCountingText) coinsCountingText->SetText(std::to_string(GameData::Ins()->prefData.token));
}

void GUIManager::UpdateArrow(int val) {
  if (arrowCountingText) arrowCountingText->SetText(std::to_string(val));
}

void GUIManager::UpdateTimer(float cur, float total) {
  if (timer) timer->UpdateValue(cur, total, false);
}

}  // namespace vellaby
