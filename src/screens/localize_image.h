#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/ui/image.h"

namespace vellaby {

/// An image showing "localization/UI/<Language>/<key>" of the player's language.
class LocalizeImage : public Component {
  VELLABY_COMPONENT(LocalizeImage)
 public:
  static constexpr const char* STR_LOCALIZATION_PREFIX = "localization/UI/";
  std::string localizationKey;
  Ref<Image> image;

  void Describe(Fields& f) override { f("localizationKey", localizationKey); }
  void Start() override;
  /// Asks for the refresh 0.1 s of game time later.
  void UpdateLocale();
  /// Refreshes every active localised image.
  static void SetCurrentLanguage();

 private:
  void Refresh();
};

}  // namespace vellaby
