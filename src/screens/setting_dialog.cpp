/*
 * Fills the settings controls from the audio controller, the save record and the preferences, and
 * carries the player's changes back. Messages sent by the scene's controls arrive through the
 * handlers bound in the constructor; volumes and language take effect at once, while the save
 * record is written when the dialog closes. The two backup buttons are worked out afresh from the
 * sign-in state after each step that may change it. The dropdown deals in row numbers, which
 * `filteredCodes_` turns back into language codes.
 */
#include "screens/setting_dialog.h"

#include <algorithm>
#include <string>

#include "audio/audio_controller.h"
#include "level/shot_trail.h"
#include "progress/config_controller.h"
#include "progress/game_data.h"
#include "progress/prefs.h"
#include "screens/localize.h"
#include "screens/localize_base.h"
#include "services/cloud_data_manager.h"
#include "services/firebase_controller.h"

namespace vellaby {

SettingDialog::SettingDialog() {
  Listen("OnMusicChange", [this](const MessageArg& a) { OnMusicChange(ArgFloat(a)); });
  Listen("OnSoundChange", [this](const MessageArg& a) { OnSoundChange(ArgFloat(a)); });
  // A message without a number becomes -1, which OnDropdownValueChange turns away as out of range.
  Listen("OnDropdownValueChange", [this](const MessageArg& a) { OnDropdownValueChange(static_cast<int>(ArgFloat(a, -1))); });
  Listen("Save", &SettingDialog::Save);
  Listen("SignInForBackup", &SettingDialog::SignInForBackup);
  Listen("SignOutOfBackup", &SettingDialog::SignOutOfBackup);
  Listen("OnTrailToggle", &SettingDialog::OnTrailToggle);
}

void SettingDialog::Describe(Fields& f) {
  Dialog::Describe(f);
  f("musicSlider", musicSlider);
  f("soundSlider", soundSlider);
  f("languagesDropdown", languagesDropdown);
  f("backupButton", backupButton);
  f("signOutButton", signOutButton);
  f("trailToggle", trailToggle);
  f("trailOnSprite", trailOnSprite);
  f("trailOffSprite", trailOffSprite);
}

void SettingDialog::Show() {
  Dialog::Show();
  RefreshBackupButton();
  RefreshTrailToggle();
  langs_ = ConfigController::Ins()->config.languagesSupport;
  AudioController* audio = AudioController::Ins();
  if (musicSlider) musicSlider->SetValue(audio->musicVolume);
  if (soundSlider) soundSlider->SetValue(audio->sfxVolume);
  // With no languages configured the dropdown keeps whatever it held, and `filteredCodes_` is left
  // alone too.
  if (!languagesDropdown || langs_.empty()) return;
  filteredCodes_.clear();
  std::vector<std::string> names;
  for (SystemLanguage l : langs_) {
    int code = static_cast<int>(l);
    // A repeated language is skipped in both lists together, so row i of the dropdown stays entry
    // i of `filteredCodes_`. Support for codes 10, 15, 10 gives two rows, and row 1 means 15.
    if (std::find(filteredCodes_.begin(), filteredCodes_.end(), code) != filteredCodes_.end())
      continue;
    filteredCodes_.push_back(code);
    // Each language by its own name ("Deutsch"), whatever the language in force.
    names.push_back(LocalizedName("lang", std::string(LanguageName(l))));
  }
  // Shown again over the same dialog (after a stacked one), the list is built afresh, not doubled.
  languagesDropdown->ClearOptions();
  languagesDropdown->AddOptions(names);
  // A saved language that is not among the supported ones selects no row here; the record itself
  // is not touched.
  const int saved = GameData::Ins()->prefData.language;
  for (size_t i = 0; i < filteredCodes_.size(); ++i)
    if (filteredCodes_[i] == saved) languagesDropdown->SetValue(static_cast<int>(i));
}

void SettingDialog::OnMusicChange(float value) { AudioController::Ins()->SetPlayerMusicVolume(value); }

void SettingDialog::OnSoundChange(float value) { AudioController::Ins()->SetPlayerSoundVolume(value); }

void SettingDialog::OnDropdownValueChange(int pos) {
  if (filteredCodes_.empty() || pos < 0 || pos >= static_cast<int>(filteredCodes_.size())) return;
  // A reference into the save record: the assignment below changes the record in memory, and Close
  // writes it out.
  int& language = GameData::Ins()->prefData.language;
  if (language != filteredCodes_[static_cast<size_t>(pos)]) language = filteredCodes_[static_cast<size_t>(pos)];
  LocalizeBase::SetCurrentLanguage(static_cast<SystemLanguage>(language));
}

void SettingDialog::RefreshBackupButton() {
  // While a sign-in is under way both buttons are hidden, whatever the other conditions say.
  const bool signingIn = CloudDataManager::HasInstance() && CloudDataManager::Ins()->isSigningIn();
  if (backupButton)
    backupButton->SetActive(CloudDataManager::HasInstance() && CloudDataManager::CanSignInForBackup() && !signingIn);
  if (signOutButton)
    signOutButton->SetActive(CloudDataManager::HasInstance() && !CloudDataManager::Ins()->UserId.empty() && !signingIn);
}

void SettingDialog::SignOutOfBackup() {
  // Firebase is asked first when it exists; the cloud manager is signed out directly just when
  // there is no Firebase controller.
  if (FirebaseController::HasInstance()) FirebaseController::Ins()->SignOut();
  else if (CloudDataManager::HasInstance()) CloudDataManager::Ins()->SignOut();
  RefreshBackupButton();
}

void SettingDialog::SignInForBackup() {
  if (!CloudDataManager::HasInstance()) return;
  // The answer may come after the dialog is gone, so the callback goes through a Ref and checks it
  // before refreshing.
  Ref<SettingDialog> self(this);
  CloudDataManager::Ins()->SignInForBackup([self](bool) {
    if (SettingDialog* me = self.Get()) me->RefreshBackupButton();
  });
  // Hidden while the browser is out, so the press cannot be repeated; back if the sign-in fails.
  RefreshBackupButton();
}

void SettingDialog::OnTrailToggle() {
  Prefs::SetIsShotTrailOn(!Prefs::IsShotTrailOn());
  RefreshTrailToggle();
  // The preference is flipped before this, so the trail in the scene reads the new value.
  if (ShotTrail* trail = ShotTrail::InScene()) trail->RefreshVisible();
}

void SettingDialog::RefreshTrailToggle() {
  if (trailToggle) trailToggle->sprite = Prefs::IsShotTrailOn() ? trailOnSprite : trailOffSprite;
}

void SettingDialog::Close() {
  Dialog::Close();
  // The "Save" message ends here as well, since Save just calls Close.
  GameData::Ins()->SaveData();
}

Json SettingDialog::DumpState() const {
  Json out = Json::object();
  out["music"] = musicSlider ? musicSlider->value() : 0.0f;
  out["sound"] = soundSlider ? soundSlider->value() : 0.0f;
  // "options" names the languages as the tables do; "optionTexts" is what the list shows, each
  // language in its own words.
  Json opts = Json::array(), shown = Json::array();
  for (int code : filteredCodes_) opts.push_back(std::string(LanguageName(static_cast<SystemLanguage>(code))));
  if (languagesDropdown)
    for (auto& o : languagesDropdown->options) shown.push_back(o.text);
  out["options"] = opts;
  out["optionTexts"] = shown;
  // Without a dropdown the selection reads -1, which no row can have.
  out["selected"] = languagesDropdown ? languagesDropdown->value() : -1;
  // The open list's window: the first option it shows and how many rows (a long list scrolls).
  out["listOpen"] = languagesDropdown && languagesDropdown->IsExpanded();
  out["listFirst"] = languagesDropdown ? languagesDropdown->firstShown() : 0;
  out["listRows"] = languagesDropdown ? languagesDropdown->rowsShown() : 0;
  out["trail"] = Prefs::IsShotTrailOn();
  // A button that is not wired up reads "hidden", the same as one switched off.
  out["backupButton"] = backupButton && backupButton->activeSelf() ? "visible" : "hidden";
  out["signOutButton"] = signOutButton && signOutButton->activeSelf() ? "visible" : "hidden";
  return out;
}

}  // namespace vellaby
