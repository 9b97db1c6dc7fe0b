#include "services/house_ad_view.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/render/sprite.h"
#include "platform/ui/button.h"
#include "progress/skin_shop.h"
#include "progress/theme_shop.h"

namespace vellaby {

void HouseAdView::Describe(Fields& f) {
  f("art", art);
  f("title", title);
  f("line", line);
  f("countdown", countdown);
  f("badge", badge);
  f("closeButton", closeButton);
}

namespace {

struct HouseAdTexts {
  HouseAdView::TextLookup lookup;
};

std::string WithCount(const std::string& key, const std::string& fallback, int n) {
  std::string s = HouseAdView::TextOf(key, fallback);
  if (size_t at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, std::to_string(n));
  return s;
}

}  // namespace

void HouseAdView::InstallTexts(TextLookup lookup) { CurrentSlot<HouseAdTexts>().lookup = std::move(lookup); }

std::string HouseAdView::TextOf(const std::string& key, const std::string& fallback) {
  Engine* engine = Engine::TryCurrent();
  if (!engine) return fallback;
  const auto& lookup = CurrentSlot<HouseAdTexts>().lookup;
  return lookup ? lookup(key, fallback) : fallback;
}

std::string HouseAdView::CountdownText(const HouseAdShowing& s) {
  int left = static_cast<int>(std::ceil(s.SecondsLeft()));
  if (s.rewarded)
    return s.rewardEarned ? TextOf("ad_reward_earned", "Reward earned!")
                          : WithCount("ad_reward_in", "Reward in {0}", left);
  return s.CanClose() ? "" : WithCount("ad_close_in", "Close in {0}", left);
}

std::string HouseAdView::BadgeText(const HouseAdShowing& s) {
  return s.rewarded ? TextOf("ad_badge_rewarded", "Watch to earn coins") : TextOf("ad_badge", "Advertisement");
}

std::optional<HouseAdCard> HouseAdView::Resolve(const HouseAdCard& card) {
  HouseAdCard out = card;
  bool found = false;
  if (ThemeShop* themes = ThemeShop::Find())
    for (const ThemeShopItem& item : themes->items)
      if ("theme_" + item.name == card.id) {
        out.title = TextOf(card.id, item.name);
        if (out.art.empty()) out.art = item.themHud;
        found = true;
      }
  if (SkinShop* skins = SkinShop::Find())
    for (const SkinItem& skin : skins->skins)
      if ("skin_" + skin.name == card.id) {
        out.title = TextOf(card.id, skin.name);
        found = true;
      }
  if (!found) return std::nullopt;
  out.line = TextOf(card.line, card.line);
  return out;
}

void HouseAdView::Start() {
  if (closeButton)
    if (auto* button = closeButton->GetComponent<Button>())
      button->onClick.AddListener([this] {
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
  // A card for nothing the catalogues hold shows as the plain card: the game's name, no line.
  HouseAdCard card = Resolve(showing.card).value_or(HouseAdCard{showing.card.id, "", "", ""});
  if (card.title.empty()) Log::Warning("house ad \"{}\" promotes no theme or archer", card.id);
  if (view->title && !card.title.empty()) view->title->SetText(card.title);
  if (view->line) view->line->SetText(card.line);
  if (view->badge) view->badge->SetText(BadgeText(showing));
  if (view->art && !card.art.empty()) {
    try {
      view->art->sprite = Sprite::Load(card.art);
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
  ads.SetPresenter([adsPtr = &ads, prefab](const HouseAdShowing& showing) {
    PresentCard(adsPtr, prefab, showing);
  });
}

}  // namespace vellaby
