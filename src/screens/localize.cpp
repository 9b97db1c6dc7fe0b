/*
 * Serves texts to code and to plain labels, all through LocalizeBase::LookUp on the current table.
 * The Localized functions read whatever table is loaded and do not apply the player's language
 * themselves. Labels get that from LocalizeBase::Start, and the house-ad card from the callback
 * set in InstallTextDoors.
 */
#include "screens/localize.h"

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/timer.h"
#include "platform/render/fonts.h"
#include "platform/render/sprite.h"
#include "platform/storage/pref_store.h"
#include "screens/locale.h"
#include "screens/localize_base.h"
#include "services/house_ad_view.h"

namespace vellaby {

std::string Localized(const std::string& key, const std::string& fallback) {
  std::string s;
  // A key whose text is empty still counts as found and gives "", not the fallback.
  return LocalizeBase::LookUp(key, s) ? s : fallback;
}

std::string LocalizedFormat(const std::string& key, const std::string& fallback, const std::string& arg) {
  std::string s = Localized(key, fallback);
  // Replaces the first "{0}" and no other; a text without one comes back unchanged.
  if (size_t at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, arg);
  return s;
}

std::string LocalizedCount(const std::string& key, long long n, const std::string& fallback) {
  // The form follows the language of the loaded table, not the player's choice, so after a fall
  // back to English the English forms are looked up.
  const std::string form(CountForm(LanguageNamed(Locale::CurrentLanguage()), n));
  std::string s;
  if (LocalizeBase::LookUp(key + "_" + form, s)) return s;
  return Localized(key, fallback);
}

std::string NameKey(const std::string& kind, const std::string& name) { return kind + "_" + name; }

std::string LocalizedName(const std::string& kind, const std::string& name) {
  return Localized(NameKey(kind, name), name);
}

void InstallTextDoors() {
  HouseAdView::InstallTexts([](const std::string& key, const std::string& fallback) {
    // A card before any label (a screen without one) applies the player's language as the
    // first label would.
    if (!Locale::CurrentLanguageHasBeenSet()) {
      // Set before the load, so a table that cannot be loaded is not tried again for each text.
      Locale::Table().applied = true;
      LocalizeBase::SetCurrentLanguage(Locale::PlayerLanguage());
    }
    return Localized(key, fallback);
  });
}

Json LocaleDumpMember() {
  Json out = Json::object();
  // Differs from "player" when the player's language has no table and English was loaded instead.
  out["current"] = Locale::Table().language;
  out["player"] = std::string(LanguageName(Locale::PlayerLanguage()));
  out["playerCode"] = static_cast<int>(Locale::PlayerLanguage());
  out["tableKeys"] = Locale::Table().strings.size();
  // The faces the labels are set in, in the order a character looks for its glyph.
  Json fonts = Json::array();
  if (Engine* e = Engine::TryCurrent()) {
    FontLibrary& library = FontLibrary::Shared();
    const std::string file = library.Resolve("", e->resources().root());
    if (!file.empty())
      for (const std::string& face : library.Chain(file, TextLanguage::Of(*e))) fonts.push_back(library.FamilyOf(face));
  }
  out["fonts"] = fonts;
  return out;
}

void Localize::Start() {
  // Must precede the base Start, which calls UpdateLocale: without `text` that call would do
  // nothing.
  text = gameObject()->GetComponent<Text>();
  LocalizeBase::Start();
}

void Localize::UpdateLocale() {
  std::string s;
  // A key missing from the table leaves the label's text as it was.
  if (text && LookUp(localizationKey, s)) text->SetText(std::move(s));
}

}  // namespace vellaby
