#pragma once
// HouseAdView: the full-screen card of a house ad (platform/online/house_ads.h). The provider
// keeps the ad's clock; the card only draws what it reads there each frame (the countdown, the
// close button once it may close) and goes when the ad is no longer on screen. It sits above
// every dialog and takes every click, as an ad does.

#include <string>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/online/house_ads.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace vellaby {

class Button;

class HouseAdView : public Component {
  VELLABY_COMPONENT(HouseAdView)

 public:
  Ref<Image> art;
  Ref<Text> title;
  Ref<Text> line;
  Ref<Text> countdown;
  Ref<Text> badge;
  Ref<GameObject> closeButton;
  /// The provider whose ad this card shows; set when the card is made, not owned.
  HouseAds* ads = nullptr;

  void Describe(Fields& f) override;
  void Start() override;
  void Update() override;

  /// Makes the card from `prefab` each time `ads` shows one. `ads` must outlive the world's objects.
  static void Present(HouseAds& ads, const Prefab& prefab);
  /// The text under the card: "Reward in 7", "Reward earned", "Close in 3"...
  static std::string CountdownText(const HouseAdShowing& showing);

 private:
  static void PresentCard(HouseAds* ads, const Prefab& prefab, const HouseAdShowing& showing);
  void Refresh();
  std::string shownText_;
  bool closable_ = false;
};

}  // namespace vellaby
