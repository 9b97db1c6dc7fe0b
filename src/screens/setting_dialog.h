#pragma once
// SettingDialog: music and sound volumes and the language. The volumes apply at once and are
// saved when the dialog closes; picking a language switches every label at once and keeps the
// choice in the save record. With a sign-in provider configured and nobody signed in yet, a
// "Back up progress" button signs the player in, after which every save reaches the cloud record.
// A switch turns the last shot's dotted flight trail on or off (the preference "shot_trail").

#include <vector>

#include "platform/core/json.h"
#include "platform/core/system_language.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "screens/dialog.h"

namespace vellaby {

class SettingDialog : public Dialog {
  VELLABY_COMPONENT(SettingDialog)
 public:
  SettingDialog();

  Ref<Slider> musicSlider;
  Ref<Slider> soundSlider;
  Ref<Dropdown> languagesDropdown;
  Ref<GameObject> backupButton;
  /// Shown while signed in to the backup: signs out, so the backup button can sign in again,
  /// perhaps to another account.
  Ref<GameObject> signOutButton;
  /// The switch of the flight trail, showing `trailOnSprite` or `trailOffSprite`.
  Ref<Image> trailToggle;
  Sprite trailOnSprite;
  Sprite trailOffSprite;
  std::vector<SystemLanguage> langs_;
  std::vector<int> filteredCodes_;

  void Describe(Fields& f) override;
  void Show() override;
  void OnMusicChange(float value);
  void OnSoundChange(float value);
  void OnDropdownValueChange(int pos);
  void SignInForBackup();
  void SignOutOfBackup();
  /// Flips the flight trail preference; a level being played shows or hides its trail at once.
  void OnTrailToggle();
  void RefreshTrailToggle();
  /// Shows the backup button only while a sign-in by hand can still help, and the sign-out
  /// button only while signed in.
  void RefreshBackupButton();
  void Close() override;
  void Save() { Close(); }
  Json DumpState() const;
};

}  // namespace vellaby
