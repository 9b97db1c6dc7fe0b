/*
 * Applies the player's language when the first label starts and carries out later switches, with
 * the `applied` flag of the shared table ensuring the first step happens once per run. Lookups
 * read the same table.
 */
#include "screens/localize_base.h"

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/timer.h"
#include "platform/render/sprite.h"
#include "platform/storage/pref_store.h"
#include "screens/locale.h"
#include "screens/localize.h"
#include "screens/localize_base.h"
#include "screens/localize_tm.h"

namespace vellaby {

namespace {

std::string Unescape(std::string s) {
  // The search goes on one character later, just past the line break put in.
  for (size_t i = s.find("\\n"); i != std::string::npos; i = s.find("\\n", i + 1))
    s.replace(i, 2, "\n");
  return s;
}

}  // namespace

void LocalizeBase::Start() {
  if (!Locale::Table().applied) {
    Locale::Table().applied = true;
    SetCurrentLanguage(Locale::PlayerLanguage());
  }
  UpdateLocale();
}

void LocalizeBase::SetCurrentLanguage(SystemLanguage language) {
  // The table comes first because the labels read it as they refresh. The language asked for is
  // stored even when English was loaded in its place. The first label's start passes here too, so
  // a device language is saved then and no longer followed in later runs.
  Locale::SetCurrentLanguage(std::string(LanguageName(language)));
  Locale::SetPlayerLanguage(language);
  for (Localize* l : FindObjectsOfType<Localize>()) l->UpdateLocale();
  for (LocalizeTM* l : FindObjectsOfType<LocalizeTM>()) l->UpdateLocale();
}

std::string LocalizeBase::GetLocalizedString(const std::string& key) {
  auto it = Locale::Table().strings.find(key);
  return it == Locale::Table().strings.end() ? std::string() : it->second;
}

bool LocalizeBase::LookUp(const std::string& key, std::string& out) {
  if (key.empty()) return false;
  auto it = Locale::Table().strings.find(key);
  if (it == Locale::Table().strings.end()) return false;
  // `out` is written only on success, so callers may keep a default in it.
  out = Unescape(it->second);
  return true;
}

}  // namespace vellaby
