/*
 * Draws the ad that HouseAds is showing and holds no clock of its own. Present registers a
 * presenter, PresentCard builds and fills a card for each showing, and Refresh then reads the
 * provider every frame until Showing() returns null, which removes the card.
 */
#include "services/house_ad_view.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"

namespace vellaby {

void HouseAdView::Describe(Fields& f) {
  f("art", art);
  f("title", title);
  f("line", line);
  f("countdown", countdown);
  f("badge", badge);
  f("closeButton", closeButton);
}

std::string HouseAdView::CountdownText(const HouseAdShowing& s) {
  // Rounded up, so 6.2 seconds left reads 7 and 0 appears only once the time has run out.
  int left = static_cast<int>(std::ceil(s.SecondsLeft()));
  if (s.rewarded) return s.rewardEarned ? "Reward earned!" : fmt::format("Reward in {}", left);
  return s.CanClose() ? "" : fmt::format("Close in {}", left);
}

void HouseAdView::Start() {
  if (closeButton)
    if (auto* button = closeButton->GetComponent<Button>())
      button->onClick.AddListener([this] {
        // Only asks the provider to end the ad; the card itself goes in Refresh, once nothing is
        // showing.
        if (ads) ads->CloseShowing();
      });
  Refresh();
}

void HouseAdView::Update() { Refresh(); }

void HouseAdView::Refresh() {
  const HouseAdShowing* s = ads ? ads->Showing() : nullptr;
  if (!s) {
    Destroy(gameObject());
    return;
  }
  // Only what changed reaches the widgets, so the canvas lays out once a second at most.
  std::string text = CountdownText(*s);
  if (countdown && text != shownText_) countdown->SetText(text);
  shownText_ = text;
  // Compared with the last state applied, which PresentCard sets at the start, so SetActive runs
  // only on a change.
  if (closeButton && s->CanClose() != closable_) closeButton->SetActive(s->CanClose());
  closable_ = s->CanClose();
}

void HouseAdView::PresentCard(HouseAds* ads, const Prefab& prefab, const HouseAdShowing& showing) {
  GameObject* obj = nullptr;
  try {
    obj = Instantiate(prefab);
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
    return;
  }
  auto* view = obj ? obj->GetComponent<HouseAdView>() : nullptr;
  if (!view) {
    Log::Error("{}: the house-ad card has no HouseAdView", prefab.path);
    if (obj) Destroy(obj);
    return;
  }
  view->ads = ads;
  if (view->title) view->title->SetText(showing.card.title);
  if (view->line) view->line->SetText(showing.card.line);
  if (view->badge) view->badge->SetText(showing.rewarded ? "Watch to earn coins" : "Advertisement");
  // The picture is optional: if it cannot be loaded, the error is logged and the card still shows
  // with its texts and close button.
  if (view->art && !showing.card.art.empty()) {
    try {
      view->art->sprite = Sprite::Load(showing.card.art);
    } catch (const ContentError& e) {
      Log::Error("{}", e.what());
    }
  }
  if (view->closeButton) view->closeButton->SetActive(showing.CanClose());
  view->closable_ = showing.CanClose();
  // Survives a scene load: the ad stays on screen until the player closes it.
  DontDestroyOnLoad(obj);
}

void HouseAdView::Present(HouseAds& ads, const Prefab& prefab) {
  // The presenter keeps its own copy of the prefab but only a bare pointer to the provider.
  ads.SetPresenter([adsPtr = &ads, prefab](const HouseAdShowing& showing) {
    PresentCard(adsPtr, prefab, showing);
  });
}

}  // namespace vellaby
