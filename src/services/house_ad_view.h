#pragma once
// HouseAdView: the full-screen card of a house ad (platform/online/house_ads.h). The provider
// keeps the ad's clock; the card only draws what it reads there each frame (the countdown, the
// close button once it may close) and goes when the ad is no longer on screen. It sits above
// every dialog and takes every click, as an ad does.
//
// A card promotes one entry of the game's catalogues: its id is that theme's or archer's text key
// ("theme_Dusk Forest", "skin_Dusk"), and the card takes the entry's name (in the player's
// language) as its title, and the theme's card or the archer's portrait as its art unless it
// brings its own. Its line is a text key too. Every text the card shows comes through the tables the dialogs install.

#include <functional>
#include <optional>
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
  /// The badge: "Advertisement", or "Watch to earn coins" over a rewarded ad.
  static std::string BadgeText(const HouseAdShowing& showing);

  /// The text of a key in the player's language, or `fallback` where there is none.
  using TextLookup = std::function<std::string(const std::string& key, const std::string& fallback)>;
  /// Installs the tables for the current engine (the dialogs' localisation does this).
  static void InstallTexts(TextLookup lookup);
  static std::string TextOf(const std::string& key, const std::string& fallback);
  /// `card` as shown: its title and art from the catalogue entry its id names, its line's text;
  /// nothing when the id names no theme or archer of the catalogues in force.
  static std::optional<HouseAdCard> Resolve(const HouseAdCard& card);

 private:
  static void PresentCard(HouseAds* ads, const Prefab& prefab, const HouseAdShowing& showing);
  void Refresh();
  std::string shownText_;
  bool closable_ = false;
};

}  // namespace vellaby
