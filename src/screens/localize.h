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

/// The "locale" member of the state dump.
Json LocaleDumpMember();

}  // namespace vellaby
