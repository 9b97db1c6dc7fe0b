/*
 * Writes the string found for localizationKey to the Text on the component's own object; with no
 * label, or when the look-up fails, the label keeps what it showed.
 */
#include "screens/localize_tm.h"

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/timer.h"
#include "platform/render/sprite.h"
#include "platform/storage/pref_store.h"
#include "platform/ui/text.h"
#include "screens/localize_base.h"

namespace vellaby {

void LocalizeTM::Start() {
  // Fetched before the base start, so an update made from there already has its label.
  text = gameObject()->GetComponent<Text>();
  LocalizeBase::Start();
}

void LocalizeTM::UpdateLocale() {
  std::string s;
  if (text && LookUp(localizationKey, s)) text->SetText(std::move(s));
}

}  // namespace vellaby
