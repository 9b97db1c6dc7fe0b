// The game booted on its shipped content, shown in every shipped language: the home screen and
// every dialog template, with the texts their code fills (every archer and theme name, the gift's
// reward line, the house-ad cards). Two things fail here:
//  - a text whose set block leaves its label's rectangle, at the reference size and in smaller
//    windows (a Spanish title spilling out of its ribbon);
//  - a visible text with a word that no entry of the language's table holds: a label that shows
//    the template's English, or an English string in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/render/line_break.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progress/game_data.h"
#include "progress/skin_shop.h"
#include "progress/theme_shop.h"
#include "screens/dialog_db.h"
#include "screens/end_dialog.h"
#include "screens/end_dialog_steps.h"
#include "screens/locale.h"
#include "screens/localize.h"
#include "screens/localize_base.h"
#include "screens/main_controller.h"
#include "screens/popup_dialog.h"
#include "screens/skin_purchase_confirm_dialog.h"
#include "screens/skin_shop_dialog.h"
#include "screens/skin_unlocked_dialog.h"
#include "screens/timed_gift.h"
#include "screens/typing_txt.h"
#include "services/house_ad_view.h"
#include "support/headless.h"

namespace vellaby::test {
namespace {

/// The words of a text: runs of letters. Past ASCII, a code point from U+00C0 on counts as a
/// letter and the Latin-1 signs before it ("¡", "¿", "«", "·") as punctuation; a Han or kana
/// character is a word of its own.
std::set<std::string> Words(const std::string& s) {
  std::set<std::string> out;
  std::string w;
  auto end = [&] {
    if (!w.empty()) out.insert(w);
    w.clear();
  };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    n = std::min(n, s.size() - i);
    bool letter = n == 1 ? std::isalpha(c) != 0 : c != 0xC2;
    const uint32_t cp = n > 1 ? DecodeUtf8(s.substr(i, n)).cps[0] : c;
    if (letter && BreaksBetweenCharacters(cp)) {
      // Chinese and Japanese run words together, and a filled-in name joins the text around it:
      // each of their characters counts on its own.
      end();
      out.insert(s.substr(i, n));
    } else if (letter) {
      w += s.substr(i, n);
    } else {
      end();
    }
    i += n;
  }
  end();
  return out;
}

std::string PathOf(const GameObject* o) {
  std::string p;
  for (; o; o = o->parent()) p = "/" + o->name + p;
  return p;
}

class EveryLanguageTest : public HeadlessTest {
 protected:
  EveryLanguageTest() : HeadlessTest(VELLABY_SOURCE_CONTENT) {
    engine.scenes().LoadBuildList("build.json");
    InstallTextDoors();
    engine.scenes().LoadSceneNow(0);
    for (int i = 0; i < 60 * 10 && !MainController::Find(); ++i) Frame();
    RunFor(1.5);
  }

  void UseLanguage(SystemLanguage lang) {
    language = std::string(LanguageName(lang));
    LocalizeBase::SetCurrentLanguage(lang);
    Locale::Table().applied = true;
    tableWords = {"x"};  // the reward line's own sign: "x80"
    for (const auto& [key, stored] : Locale::Table().strings) {
      std::string text;
      LocalizeBase::LookUp(key, text);  // with its line breaks made, as labels show it
      auto w = Words(text);
      tableWords.insert(w.begin(), w.end());
    }
  }

  /// Checks every visible label under `root`; `what` names the screen in failures.
  void Check(GameObject* root, const std::string& what) {
    ASSERT_NE(root, nullptr) << what;
    for (Text* t : root->GetComponentsInChildren<Text>()) {
      if (!t->enabled() || t->text().empty()) continue;
      const std::string where = language + ", " + what + ": " + PathOf(t->gameObject()) + " \"" + t->text() + "\"";
      for (const std::string& w : Words(t->text()))
        EXPECT_TRUE(tableWords.count(w)) << where << ": \"" << w << "\" comes from no table entry";
      auto* rt = t->rectTransform();
      ASSERT_NE(rt, nullptr) << where;
      const Vec2 box = rt->size();
      for (float scale : {1.0f, 2.0f / 3.0f, 0.5f}) {
        const Vec2 extent = t->LayOut(scale).extent;
        EXPECT_TRUE(extent.x <= box.x + 0.01f && extent.y <= box.y + 0.01f)
            << where << " at scale " << scale << ": " << extent.x << " x " << extent.y
            << " in a box of " << box.x << " x " << box.y;
      }
    }
  }

  /// Wide buttons on the small panel stay on its paper, off its wooden frame (40 of its 760 x 560
  /// pixels on three sides, 46 at the bottom, drawn stretched to the panel's size).
  void CheckButtonsOnPaper(GameObject* root, const std::string& what) {
    auto sprite = [](const Image* img) { return img && img->sprite ? img->sprite.path() : std::string(); };
    for (Image* img : root->GetComponentsInChildren<Image>()) {
      if (!sprite(img).ends_with("hud/panel_small.svg")) continue;
      auto [pMin, pMax] = CanvasBox(img->rectTransform());
      const Vec2 size = pMax - pMin;
      const Vec2 paperMin = pMin + Vec2{size.x * 40 / 760, size.y * 46 / 560};
      const Vec2 paperMax = pMax - Vec2{size.x * 40 / 760, size.y * 40 / 560};
      for (Button* b : img->gameObject()->GetComponentsInChildren<Button>()) {
        // The wide buttons; round ones (close, page arrows) sit on the frame by design.
        if (sprite(b->gameObject()->GetComponent<Image>()).find("btn_wide_") == std::string::npos) continue;
        auto [bMin, bMax] = CanvasBox(b->gameObject()->GetComponent<RectTransform>());
        EXPECT_TRUE(bMin.x >= paperMin.x - 0.5f && bMin.y >= paperMin.y - 0.5f &&
                    bMax.x <= paperMax.x + 0.5f && bMax.y <= paperMax.y + 0.5f)
            << what << ": " << PathOf(b->gameObject()) << " runs over the panel's frame";
      }
    }
  }
  static std::pair<Vec2, Vec2> CanvasBox(const RectTransform* rt) {
    UiRect r = rt->rect();
    Affine2 m = rt->LocalToCanvas();
    Vec2 a = m.Transform({r.x, r.y}), b = m.Transform({r.x + r.width, r.y + r.height});
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  }

  Dialog* Open(DialogType type) {
    DialogDB* db = DialogDB::Ins();
    Dialog* d = db->GetDialog(type);
    db->Show(d, ShowType::REPLACE_CURRENT);
    return d;
  }
  void CloseAll() {
    DialogDB* db = DialogDB::Ins();
    while (db->current) {
      db->CloseCurrent();
      RunFor(0.4);
    }
    engine.clock().SetTimeScale(1);
  }

  std::string language;
  std::set<std::string> tableWords;
};

TEST_F(EveryLanguageTest, EveryLabelFitsItsBoxAndComesFromTheTable) {
  ASSERT_NE(MainController::Find(), nullptr) << "the game did not reach the home screen";
  const auto languages = Locale::ShippedLanguages();
  ASSERT_GE(languages.size(), 5u);
  DialogDB* db = DialogDB::Ins();
  const auto& themes = ThemeShop::Ins()->items;
  const auto& skins = SkinShop::Ins()->skins;
  for (SystemLanguage lang : languages) {
    UseLanguage(lang);
    CloseAll();
    RunFor(0.1);
    Check(engine.world().Find("Home Canvas"), "home screen");

    for (size_t i = 0; i < db->baseDialogs.size(); ++i) {
      if (!db->baseDialogs[i]) continue;
      const auto type = static_cast<DialogType>(i);
      const std::string name = DialogTypeName(type);
      if (type == DialogType::Win || type == DialogType::Gameover) {
        // Their show reads the level's result; their labels are filled here as it fills them.
        Dialog* d = db->GetDialog(type);
        auto* end = d->gameObject()->GetComponent<EndDialog>();
        ASSERT_NE(end, nullptr) << name;
        d->gameObject()->SetActive(true);
        EndDialogSteps::FillLabels(end->levelText.Get(), end->coinsText.Get(), 3);
        Frame();
        Check(d->gameObject(), name);
        Destroy(d->gameObject());
        Frame();
        continue;
      }
      Dialog* d = Open(type);
      RunFor(0.6);
      // A typed hint is checked once it is all there.
      if (d && d->gameObject() && d->gameObject()->GetComponentInChildren<TypingTxt>()) RunFor(3);
      if (!d || !d->gameObject()) continue;  // a dialog that closed itself already
      if (auto* shop = d->gameObject()->GetComponent<SkinShopDialog>()) {
        // Every archer's name on the plate, owned or not.
        for (size_t s = 0; s < skins.size(); ++s) {
          Check(d->gameObject(), name + " at archer " + std::to_string(shop->curIdx_));
          shop->Next();
          Frame();
        }
      } else if (auto* unlocked = d->gameObject()->GetComponent<SkinUnlockedDialog>()) {
        for (const SkinItem& skin : skins) {
          unlocked->UpdateUI(skin);
          Check(d->gameObject(), name + " for " + skin.name);
        }
      } else if (auto* confirm = d->gameObject()->GetComponent<SkinPurchaseConfirmDialog>()) {
        confirm->UpdateUI(static_cast<int>(skins.size()) - 1);
        Check(d->gameObject(), name);
      } else if (auto* popup = d->gameObject()->GetComponent<PopupDialog>()) {
        popup->Init(3, {}, TimedGift::RewardMessage(1234567));
        Frame();
        Check(d->gameObject(), name);
      } else {
        Check(d->gameObject(), name);
      }
      if (d->gameObject()) CheckButtonsOnPaper(d->gameObject(), name);
      CloseAll();
    }

    // The level list under each theme's name.
    for (size_t t = 0; t < themes.size(); ++t) {
      GameData::Ins()->prefData.curThemId = static_cast<int>(t);
      Dialog* d = Open(DialogType::LevelList);
      RunFor(0.6);
      Check(d->gameObject(), "LevelList of " + themes[t].name);
      CloseAll();
    }
  }
}

TEST_F(EveryLanguageTest, HouseAdCardsPromoteTheCatalogueInEveryLanguage) {
  const Json& config = engine.resources().LoadJson("config/house_ads.json");
  ASSERT_FALSE(config["cards"].empty());
  for (SystemLanguage lang : Locale::ShippedLanguages()) {
    UseLanguage(lang);
    for (const Json& c : config["cards"]) {
      HouseAdCard card;
      card.id = c.value("id", "");
      card.line = c.value("line", "");
      card.art = c.value("art", "");
      // Each card names an entry of the catalogues, shows that entry's name and a line of its own.
      std::optional<HouseAdCard> shown = HouseAdView::Resolve(card);
      ASSERT_TRUE(shown) << card.id << " promotes no theme or archer";
      EXPECT_EQ(shown->title, Localized(card.id, "?")) << card.id;
      EXPECT_FALSE(shown->art.empty()) << card.id;
      EXPECT_NE(shown->line, card.line) << card.id << ": no table has its line " << card.line;

      GameObject* obj = Instantiate(Prefab{"prefabs/ads/house_ad_card.json"});
      auto* view = obj->GetComponent<HouseAdView>();
      ASSERT_NE(view, nullptr);
      view->SetEnabled(false);  // no provider here: the card is filled by hand, as it would be
      Frame();
      for (bool rewarded : {false, true}) {
        HouseAdShowing showing;
        showing.card = card;
        showing.rewarded = rewarded;
        view->title->SetText(shown->title);
        view->line->SetText(shown->line);
        view->badge->SetText(HouseAdView::BadgeText(showing));
        view->countdown->SetText(HouseAdView::CountdownText(showing));
        Check(obj, "house ad " + card.id);
        showing.rewardEarned = true;
        view->countdown->SetText(HouseAdView::CountdownText(showing));
        Check(obj, "house ad " + card.id);
      }
      Destroy(obj);
      Frame();
    }
  }
}

}  // namespace
}  // namespace vellaby::test
