#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/system_language.h"

namespace vellaby {

class LocalizeBase : public Component {
 public:
  std::string localizationKey;

  void Describe(Fields& f) override { f("localizationKey", localizationKey); }
  void Start() override;
  virtual void UpdateLocale() = 0;

  /// Switches the whole interface: the table, the player's language, every active label.
  static void SetCurrentLanguage(SystemLanguage language);
  /// The table's text as stored, or "" when the key is absent.
  static std::string GetLocalizedString(const std::string& key);
  /// The table's text for `key` with backslash-n turned into line breaks; false when absent.
  static bool LookUp(const std::string& key, std::string& out);
};

}  // namespace vellaby
