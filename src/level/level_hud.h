#pragma once
// The level's heads-up display: GUIManager refreshes the coins, arrows and time bar;
// ImageFilled is a bar filled by a current/total pair; Indicator switches an image between an
// active and an inactive sprite.

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"
#include "progress/singleton.h"

namespace vellaby {

class ImageFilled : public Component {
  VELLABY_COMPONENT(ImageFilled)

 public:
  Ref<Image> filledImg;
  UIEvent<> OnComplete;
  Ref<GameObject> m_root;  // the transform whose rotation the bar copies

  void Describe(Fields& f) override;
  void Update() override;

  Transform* Root() const { return m_root ? &m_root->transform() : nullptr; }
  void SetRoot(Transform* t) { m_root = t ? &t->gameObject() : nullptr; }

  /// Fills cur/total (or 1 - cur/total); a total of 0 or less changes nothing.
  void UpdateValue(float curVal, float totalVal, bool isReverse);
  void Show(bool isShow);
};

class Indicator : public Component {
  VELLABY_COMPONENT(Indicator)

 public:
  Ref<Image> imgCmp;
  Sprite activeSp;
  Sprite deactiveSp;

  void Describe(Fields& f) override;
  void UpdateUI(bool active);
};

class GUIManager : public Singleton<GUIManager> {
  VELLABY_COMPONENT(GUIManager)

 public:
  Ref<Canvas> canvas;
  Ref<ImageFilled> timer;
  Ref<Text> coinsCountingText;
  Ref<Text> arrowCountingText;

  void Describe(Fields& f) override;
  void Awake() override { MakeSingleton(false); }
  void Start() override;

  void UpdateCoins();
  void UpdateArrow(int val);
  void UpdateTimer(float cur, float total);
};

}  // namespace vellaby
