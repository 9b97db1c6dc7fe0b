/*
 * Swaps an image's sprite for the one in the player's language, always by way of a timer:
 * UpdateLocale schedules Refresh, which schedules itself again until a language has been applied.
 */
#include "screens/localize_image.h"

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/timer.h"
#include "platform/render/sprite.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/image.h"
#include "screens/locale.h"

namespace vellaby {

void LocalizeImage::Start() {
  image = gameObject()->GetComponent<Image>();
  UpdateLocale();
}

void LocalizeImage::UpdateLocale() {
  if (!image) return;
  Timer::Schedule(this, 0.1f, [self = Ref<LocalizeImage>(this)] {
    if (self) self->Refresh();
  });
}

void LocalizeImage::Refresh() {
  // Images never apply the language themselves; they wait for a label or the house-ad card to do
  // so.
  if (!Locale::Table().applied) {
    UpdateLocale();
    return;
  }
  Engine* e = Engine::TryCurrent();
  if (!e || !image) return;
  const std::string base = std::string(STR_LOCALIZATION_PREFIX) +
                           std::string(LanguageName(Locale::PlayerLanguage())) + "/" +
                           localizationKey;
  for (const char* ext : {".svg", ".png"}) {
    // An SVG wins over a PNG. The first file found ends the search even if it fails to load, and
    // with neither the sprite stays.
    if (!e->resources().Exists(base + ext)) continue;
    try {
      image->sprite = Sprite::Load(base + ext);
    } catch (const std::exception& ex) {
      Log::Warning("{}", ex.what());
    }
    return;
  }
}

void LocalizeImage::SetCurrentLanguage() {
  for (LocalizeImage* i : FindObjectsOfType<LocalizeImage>()) i->UpdateLocale();
}

}  // namespace vellaby
