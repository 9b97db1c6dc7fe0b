/*
 * Loads a language's text file into the current engine's LocaleTable and keeps the player's choice
 * in the preferences. The two are separate: SetCurrentLanguage changes the table and the font
 * language but neither stores the choice nor sets `applied`, which is left to its callers.
 * ReadTable reports any failure as false, and that is what drives the fall back to English.
 */
#include "screens/locale.h"

#include "platform/core/engine.h"
#include "platform/core/engine_slot.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/system_language.h"
#include "platform/core/timer.h"
#include "platform/render/fonts.h"
#include "platform/render/sprite.h"
#include "platform/storage/pref_store.h"

namespace vellaby {

namespace {

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::string TablePath(const std::string& name) {
  return std::string(Locale::STR_LOCALIZATION_PREFIX) + name + ".txt";
}

/// The table's text, or false when there is no such table (or no engine to read it with).
bool ReadTable(const std::string& name, std::string& out) {
  Engine* e = Engine::TryCurrent();
  if (!e || name.empty()) return false;
  const std::string path = TablePath(name);
  if (!e->resources().Exists(path)) return false;
  // A file that exists but cannot be read counts as no table, and `out` keeps what it had.
  try {
    out = e->resources().LoadText(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

void Locale::ParseTable(const std::string& text, std::map<std::string, std::string>& out,
                        const std::string& file) {
  out.clear();
  size_t pos = 0;
  int lineNo = 0;
  // `<=` lets the last line through even when it is empty; pos then becomes size + 1, which ends
  // the loop.
  while (pos <= text.size()) {
    // "\r\n", "\n\r" and "\n" each end a line; a lone "\r" stays part of it.
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
    if (nl != std::string::npos && pos < text.size() && text[pos] == '\r' &&
        !(pos + 1 < text.size() && text[pos + 1] == '\n'))
      ++pos;
    // Counted before any line is skipped, so warnings give the line as an editor shows it.
    ++lineNo;
    if (line.empty()) continue;
    // Later separators belong to the text: "sum=1+1=2" gives the key "sum" and the text "1+1=2".
    size_t sep = line.find_first_of("\t=");
    if (sep == std::string::npos) continue;
    std::string key = Trim(line.substr(0, sep));
    std::string value = Trim(line.substr(sep + 1));
    if (!out.emplace(key, value).second)
      Log::Warning("{}: line {}: the key '{}' is given again; the first text stays", file, lineNo,
                   key);
  }
}

void Locale::SetCurrentLanguage(const std::string& name) {
  if (Trim(name).empty()) return;
  LocaleTable& table = Table();
  // Takes the name before the read, then English if that fails, so the error below names the last
  // table tried.
  table.language = name;
  std::string text;
  bool loaded = ReadTable(name, text);
  if (!loaded) {
    Log::Warning("Missing locale '{}', loading English.", name);
    table.language = "English";
    loaded = ReadTable(table.language, text);
  }
  if (!loaded) {
    Log::Error("Locale Language '{}' not found!", table.language);
    return;
  }
  // Reached only with a table in hand; until here the previous strings are untouched.
  table.text = text;
  ParseTable(text, table.strings, TablePath(table.language));
  // The labels draw the table's characters in its language's font first.
  if (Engine* e = Engine::TryCurrent()) {
    // Looks up the table really loaded, so after a fall back the fonts follow English and not the
    // name asked for. A name outside the enumeration gives Unknown.
    SystemLanguage lang = SystemLanguage::Unknown;
    const auto& names = EnumNames<SystemLanguage>::names;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == table.language) lang = static_cast<SystemLanguage>(i);
    e->Service<TextLanguage>().language = lang;
  }
}

// The number is cast back unchecked, so the values of SystemLanguage are a saved format:
// renumbering them would change the language of existing players.
SystemLanguage Locale::PlayerLanguage() {
  if (PlayerPrefs::HasKey(STR_LOCALIZATION_KEY))
    return static_cast<SystemLanguage>(PlayerPrefs::GetInt(STR_LOCALIZATION_KEY));
  return DeviceLanguage();
}

void Locale::SetPlayerLanguage(SystemLanguage lang) {
  PlayerPrefs::SetInt(STR_LOCALIZATION_KEY, static_cast<int>(lang));
  PlayerPrefs::Save();
}

bool Locale::HasTable(SystemLanguage lang) {
  Engine* e = Engine::TryCurrent();
  return e && lang != SystemLanguage::Unknown &&
         e->resources().Exists(TablePath(std::string(LanguageName(lang))));
}

std::vector<SystemLanguage> Locale::ShippedLanguages() {
  std::vector<SystemLanguage> out;
  // Relies on the languages being numbered from 0 with Unknown after them; one numbered above
  // Unknown would not be listed.
  for (int i = 0; i < static_cast<int>(SystemLanguage::Unknown); ++i)
    if (HasTable(static_cast<SystemLanguage>(i))) out.push_back(static_cast<SystemLanguage>(i));
  return out;
}

// Clearing `applied` as well makes the next label to start apply the player's language again.
void Locale::Reset() { Table() = LocaleTable{}; }

LocaleTable& Locale::Table() { return CurrentSlot<LocaleTable>(); }

}  // namespace vellaby
