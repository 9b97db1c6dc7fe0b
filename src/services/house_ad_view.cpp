/*
 * Builds the house-ad card and keeps it in step with the ad the provider is showing. Present hooks
 * a presenter into the provider; each showing then runs PresentCard, which instantiates the
 * prefab, hands the view its provider and fills the texts and art through Resolve. From there
 * Refresh reads the provider on each update and destroys the object once nothing is showing. Texts
 * go through a lookup held per engine, with the caller's fallback when there is no engine or no
 * lookup.
 */
#include "services/house_ad_view.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "platform/core/content_error.h"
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

// Replaces just the first "{0}", so "Reward in {0}" with 7 becomes "Reward in 7"; a translation
// without the placeholder comes back unchanged.
std::string WithCount(const std::string& key, const std::string& fallback, int n) {
  std::string s = HouseAdView::TextOf(key, fallback);
  if (size_t at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, std::to_string(n));
  return s;
}

}  // namespace

void HouseAdView::InstallTexts(TextLookup lookup) { CurrentSlot<HouseAdTexts>().lookup = std::move(lookup); }

std::string HouseAdView::TextOf(const std::string& key, const std::string& fallback) {
  // The engine is checked before the slot is touched, because the slot belongs to the current
  // engine.
  Engine* engine = Engine::TryCurrent();
  if (!engine) return fallback;
  const auto& lookup = CurrentSlot<HouseAdTexts>().lookup;
  return lookup ? lookup(key, fallback) : fallback;
}

std::string HouseAdView::CountdownText(const HouseAdShowing& s) {
  // Rounded up, so 2.1 seconds left reads as 3 and the count reaches 0 only when no time remains.
  int left = static_cast<int>(std::ceil(s.SecondsLeft()));
  if (s.rewarded)
    return s.rewardEarned ? TextOf("ad_reward_earned", "Reward earned!")
                          : WithCount("ad_reward_in", "Reward in {0}", left);
  return s.CanClose() ? "" : WithCount("ad_close_in", "Close in {0}", left);
}

std::string HouseAdView::BadgeText(const HouseAdShowing& s) {
  return s.rewarded ? TextOf("ad_badge_rewarded", "Watch to earn coins") : TextOf("ad_badge", "Advertisement");
}

namespace {

struct CatalogueEntry {
  std::string key, name, art;
};

/// The themes and archers as the shops hold them; a run without the boot (a scene file on its
/// own) has bare shops, and the shipped catalogues stand in for them.
std::vector<CatalogueEntry> Catalogue() {
  std::vector<CatalogueEntry> out;
  ThemeShop* themes = ThemeShop::Find();
  SkinShop* skins = SkinShop::Find();
  // Each shop falls back on its own: a filled theme shop can be combined with archers read from
  // the config file.
  if (themes && !themes->items.empty()) {
    for (const ThemeShopItem& item : themes->items) out.push_back({"theme_" + item.name, item.name, item.themHud});
  } else if (Engine* e = Engine::TryCurrent(); e && e->resources().Exists("config/themes.json")) {
    for (const Json& t : e->resources().LoadJson("config/themes.json"))
      out.push_back({"theme_" + t.value("name", ""), t.value("name", ""), t.value("themHud", "")});
  }
  if (skins && !skins->skins.empty()) {
    for (const SkinItem& skin : skins->skins)
      out.push_back({"skin_" + skin.name, skin.name, skin.unlockedHud ? skin.unlockedHud.path() : ""});
  } else if (Engine* e = Engine::TryCurrent(); e && e->resources().Exists("config/skins.json")) {
    for (const Json& t : e->resources().LoadJson("config/skins.json"))
      out.push_back({"skin_" + t.value("name", ""), t.value("name", ""), t.value("unlockedHud", "")});
  }
  return out;
}

}  // namespace

std::optional<HouseAdCard> HouseAdView::Resolve(const HouseAdCard& card) {
  std::vector<CatalogueEntry> entries;
  try {
    // Catalogue builds its list locally, so a ContentError from either half leaves entries empty
    // and the card resolves to nothing, even if the themes had already been read.
    entries = Catalogue();
  } catch (const ContentError& e) {
    Log::Error("{}", e.what());
  }
  for (const CatalogueEntry& entry : entries) {
    // Exact match on the prefixed key; the prefix keeps a theme and an archer of the same name
    // apart, as in "theme_Dusk" and "skin_Dusk".
    if (entry.key != card.id) continue;
    HouseAdCard out = card;
    out.title = TextOf(card.id, entry.name);
    if (out.art.empty()) out.art = entry.art;
    // The key doubles as the fallback, so a line without a translation shows its own key text.
    out.line = TextOf(card.line, card.line);
    return out;
  }
  return std::nullopt;
}

void HouseAdView::Start() {
  if (closeButton)
    if (auto* button = closeButton->GetComponent<Button>())
      button->onClick.AddListener([this] {
        // The provider is read at the click and not at binding, so the listener works whatever the
        // order of Start and the assignment in PresentCard.
        if (ads) ads->CloseShowing();
      });
  Refresh();
}

void HouseAdView::Update() { Refresh(); }

void HouseAdView::Refresh() {
  const HouseAdShowing* s = ads ? ads->Showing() : nullptr;
  // A null provider counts as no ad, so PresentCard has to set ads before the first Refresh or the
  // card removes itself.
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
  // A prefab without the component could never refresh or remove itself, so the object is
  // destroyed here.
  if (!view) {
    Log::Error("{}: the house-ad card has no HouseAdView", prefab.path);
    if (obj) Destroy(obj);
    return;
  }
  view->ads = ads;
  // A card for nothing the catalogues hold shows as the plain card: the game's name, no line.
  HouseAdCard card = Resolve(showing.card).value_or(HouseAdCard{showing.card.id, "", "", ""});
  if (card.title.empty()) Log::Warning("house ad \"{}\" promotes no theme or archer", card.id);
  // With an empty title the text already in the prefab stays.
  if (view->title && !card.title.empty()) view->title->SetText(card.title);
  if (view->line) view->line->SetText(card.line);
  if (view->badge) view->badge->SetText(BadgeText(showing));
  if (view->art && !card.art.empty()) {
    try {
      // If the load throws, the assignment never happens and the prefab's own sprite remains.
      view->art->sprite = Sprite::Load(card.art);
    } catch (const ContentError& e) {
      Log::Error("{}", e.what());
    }
  }
  if (view->closeButton) view->closeButton->SetActive(showing.CanClose());
  // Kept equal to the button's state just set, since Refresh touches the button only when CanClose
  // differs from this field.
  view->closable_ = showing.CanClose();
  // Survives a scene load: the ad stays on screen until the player closes it.
  DontDestroyOnLoad(obj);
}

void HouseAdView::Present(HouseAds& ads, const Prefab& prefab) {
  // The prefab is copied into the presenter, so the caller's reference need not last; the provider
  // is held by pointer and must stay at the same address.
  ads.SetPresenter([adsPtr = &ads, prefab](const HouseAdShowing& showing) {
    PresentCard(adsPtr, prefab, showing);
  });
}

}  // namespace vellaby
