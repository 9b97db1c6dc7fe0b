#pragma once
// Texts and pictures in the player's language. A language is a text table (content path
// "localization/<Name>.txt") mapping keys to texts; labels carry a key and show the current
// table's text. Locale holds the current table and the player's choice (the plain preference
// "locale"); the first label to start in a run applies the player's language.
//
// Table lines: "key = text" or "key<TAB>text", split at the first separator, both sides trimmed;
// lines without a separator are skipped; backslash-n in a text is a line break on a label. A key
// given twice keeps its first text and logs a warning naming the key and line: one slip in a
// table must not leave the rest of the switch undone.

#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/system_language.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "screens/localize_base.h"

namespace vellaby {

/// A plain label showing the text of its key.
class Localize : public LocalizeBase {
  VELLABY_COMPONENT(Localize)
 public:
  Ref<Text> text;
  void Start() override;
  void UpdateLocale() override;
};

/// The current table's text for `key` (line breaks made), or `fallback` when it has none: for
/// labels that code fills.
std::string Localized(const std::string& key, const std::string& fallback);
/// Localized with "{0}" in the text replaced by `arg`: "{0} joins you!".
std::string LocalizedFormat(const std::string& key, const std::string& fallback, const std::string& arg);
/// The word for a count of `n` things in the current language: the key's form for `n`
/// ("board_arrows_one", "board_arrows_few"...) where the table has it, else the key itself, else
/// `fallback`. So a table lists only the forms its language needs besides the plain one.
std::string LocalizedCount(const std::string& key, long long n, const std::string& fallback);
/// The text key of a catalogue name ("theme_Dusk Forest", "skin_Fern") and its text, which is the
/// name itself where a table has none.
std::string NameKey(const std::string& kind, const std::string& name);
std::string LocalizedName(const std::string& kind, const std::string& name);
/// Lets the folders below the dialogs (the house-ad card) read the tables.
void InstallTextDoors();

/// The "locale" member of the state dump.
Json LocaleDumpMember();

}  // namespace vellaby
